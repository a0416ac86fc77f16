#pragma once
// Path names as text: joining, the folder part and the name without its
// extension. Nothing here touches the file system.
#include <string>

namespace tempiro {

// folder + "/" + name, without doubling a trailing "/".
std::string join_path(const std::string& folder, const std::string& name);

// Folder of a file path ("" for a bare name) and its name without extension.
std::string folder_of(const std::string& path);
std::string stem_of(const std::string& path);

} // namespace tempiro
