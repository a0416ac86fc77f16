#pragma once
// The program's only rules for reading and writing durations, temperatures
// and plain numbers. Locale-independent in both directions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tempiro {

// Seconds >= 0, or -1 when no duration is read. default_unit is 1 (a bare
// number means seconds) or 60 (minutes).
std::int64_t parse_duration(std::string_view text, int default_unit);
// "+30", "-0:45", "-1 min" ... in seconds; 0 when nothing is read.
std::int64_t parse_signed_offset(std::string_view text);
std::optional<double> parse_loose_number(std::string_view text);
double read_number_field(std::string_view text, double fallback);

std::string format_fixed(double x, int decimals);
std::string format_trimmed(double x, int max_decimals);
std::string format_temperature(double celsius);
std::string format_duration(std::int64_t seconds);

// Reads the leading decimal number of an ASCII text with "." as separator,
// as C strtod does but whatever the locale. Nothing when no digit is read.
std::optional<double> leading_decimal(std::string_view text);

// Helpers shared by the parsers.
std::string trim(std::string_view text);
std::string ascii_lower(std::string_view text);
// Lower case of every letter, accented capitals included, whatever the
// locale. Bytes that are not UTF-8 are kept as they are.
std::string unicode_lower(std::string_view text);

} // namespace tempiro
