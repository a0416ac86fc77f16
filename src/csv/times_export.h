#pragma once
// Writing the development-time table back as CSV: "Revelateurs.csv", every
// line with its developer, and one resource file per developer, each with
// the columns times_columns gives it.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <vector>

#include "csv/admin_operation.h"
#include "csv/times_columns.h"
#include "domain/records.h"
#include "knowledge/dev_time_store.h"

namespace tempiro {

class Db;

// The fields of one line as the file writes them, in the file's column
// order (times_columns), and the line itself. Numbers never follow the
// locale: 20.5 is "20.5 °C" under a French one too.
std::vector<std::string> times_file_cells(TimesFile file, const DevTimeLine& line,
                                          const LineSource& source);
std::string times_file_line(TimesFile file, const DevTimeLine& line, const LineSource& source);

// Every dev-time line with its developer's name. The number of data lines,
// or nothing when the file cannot be written.
std::optional<std::int64_t> write_times_file(Db& db, const std::string& path);

// The developer's name as a file name: / \ : * ? " < > | and the control
// characters (a line break...) become "_", spaces trimmed at both ends,
// "sans_nom" when nothing is left.
std::string safe_file_name(std::string_view name);
// "6:30 min": whole minutes without leading zero, two digits of seconds.
std::string format_export_minutes(std::int64_t seconds);

// The stem, or the stem + " (2)", " (3)" ... when one already taken
// (compared without letter case) has it; the chosen one is then taken.
std::string unique_file_stem(const std::string& stem, std::set<std::string>& taken);

// One file "<developer>.csv" per developer that has lines, in folder; two
// developers whose names make the same file name never share a file (the
// second gets "<name> (2).csv"). The number of files written, or nothing
// when the query or a file failed; *failed_file then names the file.
std::optional<std::int64_t> write_times_per_developer(Db& db, const std::string& folder,
                                                      std::string* failed_file = nullptr);

// "Exporter les temps..." of the administration window.
void export_times(const AdminOperation& op);

} // namespace tempiro
