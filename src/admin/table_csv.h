#pragma once
// Whole tables in and out of CSV files whose columns are the table's own
// column names. Imports are all or nothing; a folder import runs every table
// in one transaction, parents before children.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tempiro {

class Db;
struct Dialogs;

struct TableImportReport {
    std::int64_t Imported = 0; // set back to 0 when the import is cancelled
    std::int64_t Refused = 0;
    std::string IgnoredColumns; // unmatched header fields, as written, joined by ", "
    std::string Messages;       // lines ended by LF, at most 10 of them
};

// Adds a message line while the report holds fewer than 10.
void add_report_line(TableImportReport& report, std::string_view line);

// The tables worth exporting, parents before the tables that refer to them;
// the technical tables (running state, import fingerprints, run log) left out.
std::vector<std::string> data_tables(Db& db);

// The file of a table inside a folder: name + ".csv", with a "/" of the name
// made "_" so that the file stays in the folder.
std::string table_file_name(std::string_view table);

// Writes the table in rowid order: header of column names, each value in
// SQLite's text form (a REAL with every digit it needs to read back the
// same), NULL as an empty field. The number of rows, or -1.
std::int64_t write_table_file(Db& db, std::string_view table, const std::string& path);

// Imports the records of a CSV text into the table, line by line, counting
// and reporting into the report with the message prefix. False when the
// text cannot be used at all (unknown table, no header, no matching column,
// or the enclosing transaction was lost).
bool import_table_rows(Db& db, std::string_view table, const std::string& text,
                       TableImportReport& report, std::string_view prefix);
// One file into one table in a transaction (after emptying the table with
// replace). True only when every line went in.
bool import_table_file(Db& db, std::string_view table, const std::string& path, bool replace,
                       TableImportReport& report);
// Every data table's file of the folder in one transaction: the number of
// files imported, or -1 with nothing changed.
int import_tables_folder(Db& db, const std::string& folder, bool replace,
                         TableImportReport& report);

enum ImportMode { ImportCancel = 0, ImportMerge = 1, ImportReplace = 2 };
// Asks how to import into the target text ("la table « films »").
ImportMode ask_import_mode(Dialogs& dialogs, std::string_view target);

std::string report_text(const TableImportReport& report);

} // namespace tempiro
