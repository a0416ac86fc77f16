#pragma once
// Importing a file of published development times (one developer per file,
// or a developer column) into dev_times: each readable line is stored as a
// published line, and every other is counted and named. The file's layout
// is times_sniff's, its columns times_columns', its lines times_rows'.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tempiro {

class Db;
struct Dialogs;

// A data line that was not stored, as the report names it.
struct RefusedLine {
    std::int64_t line = 0; // in the file, from 1
    std::string text;      // the line as written (cut when very long)
    std::string reason;    // in French
};

// What one developer got from a file, for the message that names it.
struct StoredDeveloper {
    std::string name;       // as first met
    std::int64_t lines = 0; // stored lines
    // The first films met and their lines, then how many other films.
    std::vector<std::pair<std::string, std::int64_t>> films;
    std::int64_t other_films = 0;
};
// Films of one developer named in the message; the others are counted.
inline constexpr std::size_t kFilmsNamed = 6;

struct TimesImportCounts {
    std::int64_t imported = 0;   // stored: added + updated + unchanged
    std::int64_t ignored = 0;    // not read or not stored
    std::int64_t zero_time = 0;  // film and temperature read, time exactly 0
    std::int64_t duplicates = 0; // same key as an earlier line of the file
    std::int64_t added = 0;
    std::int64_t updated = 0;
    std::int64_t unchanged = 0;
    std::int64_t kept = 0; // the user's own line of the same key, left as it is
    // Every ignored, zero-time and duplicate line, up to kMostRefusedLines.
    std::vector<RefusedLine> refused;
    // Why the whole file was refused; empty when it was read.
    std::string failure;
    // Who got the stored lines (added, updated or unchanged), in the order met.
    std::vector<StoredDeveloper> stored;
    // What the reader did on its own and says: the title rows it passed,
    // the empty cells it filled from the row above (merged cells), the
    // byte order marks it took out of the text, the lines it made by format.
    std::vector<std::string> notes;
};

// Refused lines kept for the report; the counts go on beyond them.
inline constexpr std::size_t kMostRefusedLines = 500;

// Reads and stores the file in one transaction. False, with nothing stored,
// when the file is empty or unreadable, the default developer name is empty,
// the file is too large or its header lacks the film, time or temperature
// column or names one twice (counts.failure says which), or the database
// refuses the transaction. A line is stored only when its time lies between
// 1 s and 3 h and its temperature between 10 and 45 °C; every other line is
// counted and named in counts.refused. Every stored line carries the file's
// name and the day of the import (imported_on, a UTC instant; 0: now).
bool import_times_file(Db& db, const std::string& path, std::string_view default_developer,
                       TimesImportCounts& counts, std::int64_t imported_on = 0);

// "8 temps importés pour « Kodak D-76 » : Kodak Tri-X 400 (5), Kodak T-MAX
// 400 (3)." or, for several developers, one line each after the count.
std::string stored_summary(const TimesImportCounts& counts, std::string_view default_developer);

// "Importer un CSV..." of the scenario editor: chooses a file, asks the
// developer name, imports and reports; the chooser opens in start_folder.
// 1 when a file was imported, else 0.
int import_times_csv_dialog(Db& db, Dialogs& dialogs, const std::string& start_folder);

// "ligne 4 : « HP5;1+1;400;25:99;20 » : temps illisible (25:99)."
std::string refused_line_text(const RefusedLine& refused);

} // namespace tempiro
