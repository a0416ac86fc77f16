#pragma once
// Reference data arrives as CSV files in one folder, the CSV folder of the
// resources. Start-up imports the files that are new or changed since their
// last import (an MD5 fingerprint per file name in csv_imports); the
// administration's re-import takes every file again. Both, and the folder
// import of the reference data, go through import_typed_file.
#include <cstdint>
#include <string>

#include "csv/admin_operation.h"
#include "csv/csv_folder.h"
#include "csv/import_tally.h"

namespace tempiro {

class Db;
struct Clock;

struct ResourceImportResult {
    std::string Folder;
    bool Chosen = false; // given by "csv=" or the csv_import_dir setting
    bool FolderExists = false;
    bool Unreadable = false;    // exists but cannot be listed
    std::int64_t CsvCount = 0;  // CSV files listed in the folder
    std::int64_t Unchanged = 0; // skipped: same fingerprint as at their last import
    ImportTally Tally;
};

// Imports the files of the CSV folder: development times first, then
// coefficients, then the rest. Without force, a file whose fingerprint is
// the one recorded at its last import is skipped. Each file imported is
// recorded with its fingerprint and the clock's wall time.
void import_resources(Db& db, Clock& clock, const CsvLocation& where, bool force, bool keep,
                      ResourceImportResult& result);

// Start-up's one line (short; empty when nothing was read) or the long text.
std::string resources_summary(const ResourceImportResult& result, bool short_form);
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
