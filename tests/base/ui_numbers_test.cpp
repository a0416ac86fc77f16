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

// What every entry reads: a decimal comma or point alike, and what every
// window shows back: a comma.
TEST(UiNumbers, EntriesReadBothSeparatorsWindowsShowTheComma) {
    for (const char* typed : {"21,5", "21.5", "21,5 °C", "21.5°C", " 21,5 "}) {
        ASSERT_TRUE(parse_temperature(typed).has_value()) << typed;
        EXPECT_DOUBLE_EQ(*parse_temperature(typed), 21.5) << typed;
        EXPECT_DOUBLE_EQ(read_number_field(typed, 0), 21.5) << typed;
        EXPECT_EQ(format_temperature_ui(*parse_temperature(typed)), "21,5") << typed;
    }
    for (const char* typed : {"7,5 min", "7.5 min", "7,5", "7.5", "7½", "7 1/2"})
        EXPECT_EQ(parse_duration(typed, 60), 450) << typed;
    EXPECT_EQ(format_trimmed_ui(0.79, 2), "0,79");
    EXPECT_EQ(format_fixed_ui(7.5, 1) + " %/°C", "7,5 %/°C");
}

} // namespace
} // namespace tempiro::test
