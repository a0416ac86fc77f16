#pragma once
// What the first lines of a times file say about the whole: its separator,
// whether its first line is a header or already data, the columns, and why
// a header refuses the file. A spreadsheet's title or note rows may stand
// above the header: it is looked for in the first lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "csv/times_columns.h"

namespace tempiro {

struct TimesLayout {
    bool blank = true; // nothing but blank lines
    char separator = ',';
    bool headerless = false; // the first line is data, read by position
    TimesColumns columns;
    // A header without a film, time or temperature column refuses the file
    // (no line is then read by position); why, in French. Empty otherwise.
    std::string failure;
    // Where the data lines begin, and the number of the line before them.
    std::size_t data_start = 0;
    std::int64_t data_line = 0;
    // The header's line, and how many lines with text stood above it.
    std::int64_t header_line = 0;
    std::int64_t title_lines = 0;
};

// The header is looked for in so many lines with text.
inline constexpr int kHeaderSearchLines = 10;

// From a text whose line ends are LF. The header is the first of the first
// lines that names a film, a time (or times by format) and a temperature;
// a header with two columns for one role refuses the file.
TimesLayout sniff_times_text(std::string_view text);

// A first line that is data rather than a header: the time and temperature
// positions hold a time and a temperature.
bool is_headerless_line(const std::vector<std::string>& fields);

} // namespace tempiro
