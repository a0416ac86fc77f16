// Numbers shown to the user take a decimal comma; everything else in the
// text stays as it was, and the written formats keep their point.
#include "base/ui_numbers.h"

#include <gtest/gtest.h>

#include "base/values.h"

namespace tempiro::test {
namespace {

TEST(UiNumbers, OnlyPointsBetweenDigitsBecomeCommas) {
    const std::pair<const char*, const char*> cases[] = {
        {"20.5 °C", "20,5 °C"},
        {"Facteur : ×0.86", "Facteur : ×0,86"},
        {"-10.0 %", "-10,0 %"},
        {"éq., soit environ 6.7", "éq., soit environ 6,7"}, // the abbreviation keeps its point
        {"Corriger le temps...", "Corriger le temps..."},
        {"1+25 (x0.90). Fin.", "1+25 (x0,90). Fin."},
        {".5", ".5"},
        {"5.", "5."},
        {"", ""},
        {"06:30", "06:30"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(decimal_comma(in), out) << in;
    EXPECT_EQ(format_temperature_ui(20.5), "20,5");
    EXPECT_EQ(format_trimmed_ui(3.381, 2), "3,38");
    EXPECT_EQ(format_fixed_ui(1, 2), "1,00");
    // What goes into files stays as it was.
    EXPECT_EQ(format_temperature(20.5), "20.5");
    EXPECT_EQ(format_fixed(1, 2), "1.00");
}

} // namespace
} // namespace tempiro::test
