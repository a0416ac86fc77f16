#pragma once
// Numbers in the texts the user reads are written the French way, with a
// decimal comma ("20,5 °C", "×0,86"). Files, the database and the command
// line keep the point: these are for display only.
#include <string>
#include <string_view>

namespace tempiro {

// Every point between two digits becomes a comma; nothing else changes.
std::string decimal_comma(std::string_view text);
std::string format_temperature_ui(double celsius);
std::string format_trimmed_ui(double value, int decimals);
std::string format_fixed_ui(double value, int decimals);

// The multiplication sign of the factors shown to the user.
inline constexpr const char* kTimesSign = "×";

} // namespace tempiro
