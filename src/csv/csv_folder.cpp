/*
 * Settles which folder CSV files are read from and lists those files. The argument of the location
 * wins over the saved setting, and the csv folder of the resources serves when both are empty.
 */
#include "csv/csv_folder.h"

#include <algorithm>
#include <filesystem>
#include <glib.h>

#include "base/glib_handles.h"
#include "base/path_names.h"
#include "base/values.h"
#include "storage/settings.h"

namespace tempiro {

bool csv_folder_chosen(Db& db, const CsvLocation& where) {
    return !where.argument.empty() || !read_setting(db, settings::csv_import_dir).empty();
}

std::string csv_folder(Db& db, const CsvLocation& where) {
    if (!where.argument.empty()) return where.argument;
    std::string setting = read_setting(db, settings::csv_import_dir);
    if (!setting.empty()) return setting;
    return join_path(where.resources, "csv");
}

bool list_csv_files(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    const GDirOwned dir(g_dir_open(folder.c_str(), 0, nullptr));
    if (!dir) return false;
    while (const char* entry = g_dir_read_name(dir.get())) {
        const std::filesystem::path name = entry;
        if (entry[0] == '.' || ascii_lower(name.extension().string()) != ".csv") continue;
        if (!g_file_test(join_path(folder, entry).c_str(), G_FILE_TEST_IS_REGULAR)) continue;
        names.push_back(entry);
    }
    // Names that differ only in case are ordered by their bytes, so the result does not depend on
    // the order the directory was read in.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = unicode_lower(a), lb = unicode_lower(b);
        return la != lb ? la < lb : a < b;
    });
    return true;
}

std::vector<std::string> list_csv_files(const std::string& folder) {
    std::vector<std::string> names;
    // The result is dropped here: a folder that cannot be opened and one without CSV files both
    // give an empty list.
    list_csv_files(folder, names);
    return names;
}

} // namespace tempiro
