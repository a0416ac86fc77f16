/*
 * Splits and joins paths purely as text at the last slash. folder_of keeps that slash, so
 * join_path can take its result without adding another.
 */
#include "base/path_names.h"

namespace tempiro {

std::string join_path(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string folder_of(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string stem_of(const std::string& path) {
    auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    // A leading dot is part of the name: ".conf" stays whole, while "a.tar.gz" gives "a.tar".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

} // namespace tempiro
