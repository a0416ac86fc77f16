#pragma once
// Writing the program's CSV files: UTF-8 with byte order mark, ";" between
// fields, CR LF after every line, and the dated export folders.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_descriptor.h"

namespace tempiro {

struct Clock;
class Db;
class Stmt;

// A file being written. The lines go to a temporary file beside the target,
// which finish_csv_file() moves over the target in one rename: a failed or
// abandoned export never leaves half a file, nor destroys the old one.
class CsvFile {
  public:
    CsvFile() = default;
    ~CsvFile();
    CsvFile(CsvFile&& other) noexcept;
    CsvFile& operator=(CsvFile&& other) noexcept;
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    bool is_open() const { return static_cast<bool>(fd_); }
    bool failed() const { return failed_; }
    const std::string& path() const { return path_; }

  private:
    friend std::optional<CsvFile> create_csv_file(const std::string& path);
    friend void write_csv_line(CsvFile& file, std::string_view line);
    friend bool finish_csv_file(CsvFile& file);
    void abandon();
    void flush();

    FdOwned fd_;
    std::string path_;
    std::string temp_path_;
    std::string buffer_;
    bool failed_ = false;
};

// Opens the temporary file and writes the byte order mark; nothing when the
// folder is missing or read-only.
std::optional<CsvFile> create_csv_file(const std::string& path);
// The line, then CR LF. A write error is remembered and reported by finish.
void write_csv_line(CsvFile& file, std::string_view line);
// Flushes and puts the file in place, replacing an existing one; false (and
// nothing changed at the path) when any write failed.
bool finish_csv_file(CsvFile& file);
// A whole file: the header line, then the line `line` makes of each row the
// statement gives. The number of data lines, or nothing (and nothing changed
// at the path) when the statement or the file fails.
std::optional<std::int64_t> write_query_file(Db& db, const std::string& path,
                                             std::string_view header, const char* sql,
                                             const std::function<std::string(Stmt&)>& line);

// The value quoted when it holds ";", a double quote, LF or CR, with every
// double quote doubled; a comma never causes quoting.
std::string csv_quote(std::string_view value);
// A text field (a name, a label, a source): csv_quote of the value, behind
// the formula guard and quoted when it needs one, so that no spreadsheet
// runs it. Numbers the program writes go through csv_quote alone.
std::string csv_text(std::string_view value);
// Whole minutes, at least two digits, ":" and two digits of seconds
// (390 -> 06:30, 6000 -> 100:00). A negative value is written as 00:00.
std::string format_csv_duration(std::int64_t seconds);

// Creates parent/prefix_YYYYMMDD_HHMMSS from the clock's local wall time and
// returns its path; empty when it exists already or cannot be created.
std::string make_dated_folder(Clock& clock, const std::string& parent, std::string_view prefix);
std::string dated_folder_name(std::int64_t wall, std::string_view prefix);

// Where the CSV features' file and folder choosers open: the folder of the
// database file, else home (the user's home folder when empty); always
// ending with "/".
std::string dialog_start_folder(const std::string& database, const std::string& home);

} // namespace tempiro
