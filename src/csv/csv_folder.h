#pragma once
// The folder of the reference CSV files: where it is, and which of its
// files are CSV files.
#include <string>
#include <vector>

namespace tempiro {

class Db;

// Where the CSV folder is looked for.
struct CsvLocation {
    std::string argument;  // the "csv=" argument of the run, empty without one
    std::string resources; // the program's resources folder
};

// The "csv=" argument, else the csv_import_dir setting, else the "csv"
// folder of the resources.
std::string csv_folder(Db& db, const CsvLocation& where);
// True when the folder is the user's choice rather than the resources'.
bool csv_folder_chosen(Db& db, const CsvLocation& where);

// Names of the regular files of the folder whose extension is "csv" in any
// letter case and whose name does not begin with "."; sorted ignoring case.
// Sub-folders are not visited.
std::vector<std::string> list_csv_files(const std::string& folder);
// The same; false when the folder cannot be read.
bool list_csv_files(const std::string& folder, std::vector<std::string>& names);

} // namespace tempiro
