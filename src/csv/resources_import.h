#pragma once
// Reference data arrives as CSV files in one folder, the CSV folder of the
// resources. Start-up imports the files that are new or changed since their
// last import (an MD5 fingerprint per file name in csv_imports); the
// administration's re-import takes every file again. Both, and the folder
// import of the reference data, share the typed-file dispatcher below.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "csv/admin_operation.h"
#include "csv/import_tally.h"

namespace tempiro {

class Db;
struct Clock;

// What a file's header line says it is.
enum FileType : int {
    FileUnrecognised = 0,
    FileTimes = 1,
    FileCoefficients = 2,
    FileSequences = 3,
};

struct ResourceImportResult {
    std::string Folder;
    bool Chosen = false; // given by "csv=" or the csv_import_dir setting
    bool FolderExists = false;
    bool Unreadable = false;    // exists but cannot be listed
    std::int64_t CsvCount = 0;  // CSV files listed in the folder
    std::int64_t Unchanged = 0; // skipped: same fingerprint as at their last import
    ImportTally Tally;
};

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

// The type from the first record of a decoded text.
FileType detect_file_type(std::string_view text);
// The type from the first 2000 bytes of the file; FileUnrecognised when it
// cannot be read.
// It only orders the import: the import decides again on the whole text.
FileType peek_file_type(const std::string& path);

// Names of the regular files of the folder whose extension is "csv" in any
// letter case and whose name does not begin with "."; sorted ignoring case.
// Sub-folders are not visited.
std::vector<std::string> list_csv_files(const std::string& folder);
// The same; false when the folder cannot be read.
bool list_csv_files(const std::string& folder, std::vector<std::string>& names);

// Lower-case hexadecimal MD5 of the file's bytes; empty when it cannot be read.
std::string file_fingerprint(const std::string& path);

// Reads the file, recognises its type and imports it with the importer of
// that type. The type found (FileUnrecognised when the file failed before).
FileType import_typed_file(Db& db, const std::string& path, bool keep, ImportTally& tally);

// Imports the files of the CSV folder: development times first, then
// coefficients, then the rest. Without force, a file whose fingerprint is
// the one recorded at its last import is skipped. Each file imported is
// recorded with its fingerprint and the clock's wall time.
void import_resources(Db& db, Clock& clock, const CsvLocation& where, bool force, bool keep,
                      ResourceImportResult& result);

// The multi-line report of an import run.
std::string tally_summary(const ImportTally& tally);
// Start-up's one line (short; empty when nothing was read) or the long text.
std::string resources_summary(const ResourceImportResult& result, bool short_form);
// Each file of the run with its outcome, then its refused lines.
std::string import_report_text(const ImportTally& tally);
// Something the user must see: a chosen folder missing, a folder that
// cannot be read, a file not imported or a line refused.
bool import_needs_report(const ResourceImportResult& result);
// The report of a resources import: the folder, the counts, each file.
std::string import_report(const ResourceImportResult& result);

inline constexpr const char* kImportReportTitle = "Import des fichiers CSV";

// "Réimporter ressources": every file again, user changes overwritten. True
// when the caller's table view should be refreshed.
bool reimport_resources(const AdminOperation& op, const CsvLocation& where);

} // namespace tempiro
