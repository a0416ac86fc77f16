#pragma once
// Reading the data lines of a times file: the lines one by one, each cut
// into its fields, and the fields read by the columns into what a line
// says, or why it cannot be stored. A line never spans two lines of the
// file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csv/times_columns.h"

namespace tempiro {

// Fields of one line; quotes protect separators, "" is one quote; each field
// has U+00A0 turned into a space and is trimmed.
std::vector<std::string> split_times_line(std::string_view line, char separator);
// The same into `fields`, whose strings are written over: a reader that
// passes one vector for every line allocates almost nothing.
void split_times_line(std::string_view line, char separator, std::vector<std::string>& fields);

// The lines of a text whose line ends are LF, blank ones skipped, each with
// its number in the file.
class TimesLines {
  public:
    // From byte `start`, the line there being number `before` + 1.
    explicit TimesLines(std::string_view text, std::size_t start = 0, std::int64_t before = 0)
        : text_(text), next_(start), number_(before) {}
    // The next line that is not blank; false at the end.
    bool next(std::string_view& line);
    // Of the line last given: its number, and where it starts in the text.
    std::int64_t number() const { return number_; }
    std::size_t offset() const { return offset_; }

  private:
    std::string_view text_;
    std::size_t next_;
    std::size_t offset_ = 0;
    std::int64_t number_;
};

// What one data line says, as views into its fields.
struct TimesRow {
    std::string_view film, dilution, iso;
    std::string_view developer;             // empty: the file's developer
    std::optional<std::string_view> source; // nothing: the file has no Source column
    std::string_view time_text, temperature_text;
    std::int64_t seconds = -1;
    std::optional<double> temperature; // °C
};

enum class RowFate {
    Readable, // every value read and plausible
    ZeroTime, // a film and a temperature, and a time of exactly 0
    Refused,  // a value missing, unreadable or out of range
};

// Reads the fields by the columns. A line that cannot be stored gets the
// reason, in French, in `why`.
RowFate read_times_row(const std::vector<std::string>& fields, const TimesColumns& columns,
                       TimesRow& row, std::string& why);

} // namespace tempiro
