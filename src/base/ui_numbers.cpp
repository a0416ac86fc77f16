/*
 * Display versions of the number formatters in values.h: each lets the plain one write the text
 * with a point, then decimal_comma swaps it.
 */
#include "base/ui_numbers.h"

#include "base/values.h"

namespace tempiro {

namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string decimal_comma(std::string_view text) {
    std::string out(text);
    // Both ends are skipped since they lack a neighbour; writing i + 1 < size keeps an empty text
    // from wrapping.
    for (size_t i = 1; i + 1 < out.size(); ++i)
        if (out[i] == '.' && digit(out[i - 1]) && digit(out[i + 1])) out[i] = ',';
    return out;
}

std::string format_temperature_ui(double celsius) {
    return decimal_comma(format_temperature(celsius));
}

std::string format_trimmed_ui(double value, int decimals) {
    return decimal_comma(format_trimmed(value, decimals));
}

std::string format_fixed_ui(double value, int decimals) {
    return decimal_comma(format_fixed(value, decimals));
}

} // namespace tempiro
