#pragma once
// The program's only rules for reading and writing durations, temperatures
// and plain numbers. Locale-independent in both directions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tempiro {

// Seconds >= 0, or -1 when the text is not a duration as a whole. Reads
// "7:30", "0:07:30", "7'30", "7’30", "7′30″", "7'30''", "7 min 30 s",
// "7mn30", "1h05", "1 h 05 min", "7,5 min", "450 secondes", and the halves
// and quarters charts and tank lids print: "8½", "8 ½", "8 1/2", "7¼",
// "6¾ min"... default_unit is what a bare number means: 1 (seconds) or 60
// (minutes). Anything else ("vingt", "20-24", "25:99", "7 30", "-5",
// "8 1/3") is refused, never guessed.
std::int64_t parse_duration(std::string_view text, int default_unit);
// Why parse_duration refuses a text, when it can say more than "unreadable":
// a fraction other than a half or a quarter gives kFractionsRead. Empty
// otherwise (a text that reads, or one with nothing more to say).
std::string duration_refusal(std::string_view text, int default_unit);
inline constexpr const char* kFractionsRead =
    "seules les fractions ½, ¼ et ¾ (ou 1/2, 1/4, 3/4) sont lues";
// "+30", "-0:45", "-1 min" ... in seconds; 0 for an empty text, nothing when
// the text after the sign is not a duration.
std::optional<std::int64_t> parse_signed_offset(std::string_view text);
std::optional<double> parse_loose_number(std::string_view text);
// A temperature in °C: a number with an optional unit ("20", "20,5",
// "20 °C", "20°", "68 °F", "68 F"). Fahrenheit, given by the text or by
// fahrenheit_default when the text has no unit, is converted and rounded to
// 0.1 °C. Nothing for anything else ("vingt", "20-24", "env. 20").
std::optional<double> parse_temperature(std::string_view text, bool fahrenheit_default = false);

// What a development may plausibly be. A value outside is a typo or a
// misread column, never a published figure, and is refused where it is read.
inline constexpr std::int64_t kLongestDevelopmentSec = 3 * 3600;
inline constexpr std::int64_t kLongestStepSec = 24 * 3600;
inline constexpr double kColdestBathC = 10;
inline constexpr double kWarmestBathC = 45;
inline constexpr const char* kDevelopmentTimeRange = "entre 1 s et 3 h";
inline constexpr const char* kStepDurationRange = "entre 1 s et 24 h";
inline constexpr const char* kBathRange = "entre 10 et 45 °C";
bool plausible_development_time(std::int64_t seconds); // 1 s to 3 h
bool plausible_step_duration(std::int64_t seconds);    // 1 s to 24 h
bool plausible_bath_temperature(double celsius);       // 10 to 45 °C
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
// The same blanks removed from a string in place, keeping its buffer.
void trim_in_place(std::string& text);
std::string ascii_lower(std::string_view text);
// Lower case of every letter, accented capitals included, whatever the
// locale. Bytes that are not UTF-8 are kept as they are.
std::string unicode_lower(std::string_view text);

} // namespace tempiro
