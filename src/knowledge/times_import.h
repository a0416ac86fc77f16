#pragma once
// Importing a file of published development times (one developer per file,
// or a developer column) into dev_times. The format has its own line rules:
// a line never spans two lines of the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tempiro {

class Db;
struct AppContext;

struct TimesImportCounts {
    std::int64_t imported = 0;  // stored: added + updated + unchanged
    std::int64_t ignored = 0;   // not read or not stored
    std::int64_t zero_time = 0; // film and temperature read, time exactly 0
    std::int64_t added = 0;
    std::int64_t updated = 0;
    std::int64_t unchanged = 0;
    std::int64_t kept = 0; // the user's own line of the same key, left as it is
};

// ";" when the header holds more ";" than ","; else TAB when it holds more
// TABs than ","; else ",".
char times_separator(std::string_view header_line);
// Fields of one line; quotes protect separators, "" is one quote; each field
// has U+00A0 turned into a space and is trimmed.
std::vector<std::string> split_times_line(std::string_view line, char separator);

// Column positions from the header; roles without a matching header field
// keep their position (film 0, dilution 1, ISO 2, time 3, temperature 4),
// the developer column is then absent (-1).
struct TimesColumns {
    int developer = -1;
    int film = 0;
    int dilution = 1;
    int iso = 2;
    int time = 3;
    int temperature = 4;
};
TimesColumns find_times_columns(const std::vector<std::string>& header);
// The column "Source" (where each time was published, any letter case), the
// last one of that name; -1 when the file has none.
int find_source_column(const std::vector<std::string>& header);

// Reads and stores the file in one transaction. False, with nothing stored,
// when the file is empty or unreadable, the default developer name is empty,
// or the database refuses the transaction.
bool import_times_file(Db& db, const std::string& path, std::string_view default_developer,
                       TimesImportCounts& counts);

// "Importer un CSV..." of the scenario editor: chooses a file, asks the
// developer name, imports and reports. 1 when a file was imported, else 0.
int import_times_csv_dialog(AppContext& ctx);

} // namespace tempiro
