#pragma once
// Reading the data lines of a times file: the records one by one, each cut
// into its fields, and the fields read by the columns into what a line
// says, or why it cannot be stored. A record is one line of the file, or
// several when a field that opens with a double quote holds line breaks
// (a name written with a newline, a spreadsheet cell of two lines).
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

// What a times file may hold, and no more: a longer line, or a longer name,
// is no chart's and is refused with the reason, never stored.
inline constexpr std::size_t kLongestTimesLine = 64 * 1024; // bytes
inline constexpr std::size_t kLongestName = 300;            // characters: film, developer
inline constexpr std::size_t kLongestShortText = 100;       // dilution, ISO
inline constexpr std::size_t kLongestSource = 1000;
// A quoted field runs over at most so many lines; past them its quote is
// taken for a stray one, and the line is read alone.
inline constexpr int kMostLinesInARecord = 50;

// The records of a text whose line ends are LF, blank ones skipped, each
// with the number of its first line in the file.
class TimesLines {
  public:
    // From byte `start`, the line there being number `before` + 1. With a
    // separator, a field opened by a double quote at its start runs on over
    // line breaks until the quote closes; without one, every line is a
    // record of its own.
    explicit TimesLines(std::string_view text, std::size_t start = 0, std::int64_t before = 0,
                        char separator = 0)
        : text_(text), next_(start), number_(before), separator_(separator) {}
    // The next record that is not blank; false at the end.
    bool next(std::string_view& line);
    // Of the record last given: the number of its first line, and where it
    // starts in the text.
    std::int64_t number() const { return number_; }
    std::size_t offset() const { return offset_; }

  private:
    std::size_t record_end(std::size_t from, std::size_t line_end) const;

    std::string_view text_;
    std::size_t next_;
    std::size_t offset_ = 0;
    std::int64_t number_;
    std::int64_t lines_ahead_ = 0; // lines of the last record after its first
    char separator_;
};

// Why a record cannot be read at all, in French: too long, a control
// character, bytes that were no text. Empty when it can.
std::string record_refusal(std::string_view record);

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
// reason, in French, in `why`. Text fields lose a formula guard.
RowFate read_times_row(const std::vector<std::string>& fields, const TimesColumns& columns,
                       TimesRow& row, std::string& why);

} // namespace tempiro
