/*
 * Checks how typed durations, offsets, temperatures and plain numbers are read, and how values are
 * written back as text. Larger tests loop over a table of inputs and expected results, and stream
 * the input into the check so that a failure names its row. The duration and temperature readers
 * refuse a text they cannot read whole, while the loose number reader takes what it can. Refusal
 * is -1 for a plain duration and an empty optional where a negative result is legitimate. The
 * process locale is the one piece of shared state: one test changes it and puts it back.
 */
#include "base/values.h"

#include <clocale>
#include <gtest/gtest.h>

namespace tempiro {
namespace {

// One text with the seconds it must give under two default units. The columns differ where a bare
// number takes the default: "90" is 90 minutes, so 5400, under 60, and stays 90 under 1.
struct DurationCase {
    const char* text;
    std::int64_t minutes_default; // default unit 60
    std::int64_t seconds_default; // default unit 1
};

TEST(ParseDuration, PublishedForms) {
    // Some literals are cut in two after a byte escape because a hex escape swallows the hex
    // digits that follow it: joined up, the "30" after \x99 would become part of the escape
    // instead of the seconds.
    const DurationCase cases[] = {
        // Minutes and seconds, hours, minutes and seconds.
        {"6:30", 390, 390},
        {"7:30", 450, 450},
        {"07:30", 450, 450},
        {"1:02:03", 3723, 3723},
        {"0:07:30", 450, 450},
        {"1:05:00", 3900, 3900},
        {"100:00", 6000, 6000}, // what the CSV export writes for 100 minutes
        {"0:00", 0, 0},
        // The colon form wins over a unit word; an hour word makes it h:mm.
        {"6:30 min", 390, 390},
        {"7:30 min", 450, 450},
        {"1:30 h", 5400, 5400},
        {"6:30.5", 391, 391},
        // Minute and second marks, as typed and as word processors write them.
        {"6'30", 390, 390},
        {"7'30", 450, 450},
        {"7\xE2\x80\x99"
         "30",
         450, 450}, // ’
        {"7\xE2\x80\xB2"
         "30\xE2\x80\xB3",
         450, 450}, // ′ ″
        {"7'30''", 450, 450},
        {"7'30\"", 450, 450},
        {"7\xE2\x80\x99"
         "30\xE2\x80\x99\xE2\x80\x99",
         450, 450}, // ’’
        {"6'30''", 390, 390},
        {"7'", 420, 420},
        {"45''", 45, 45},
        // Unit words.
        {"9 min", 540, 540},
        {"2min", 120, 120},
        {"5 mn", 300, 300},
        {"  9 MIN  ", 540, 540},
        {"7 min 30", 450, 450},
        {"7 min 30 s", 450, 450},
        {"7mn30", 450, 450},
        {"7m30s", 450, 450},
        {"7 min. 30 s.", 450, 450},
        {"7,5 min", 450, 450},
        {"7.5 min", 450, 450},
        {"45 s", 45, 45},
        {"30s", 30, 30},
        {"30 s.", 30, 30},
        {"450 s", 450, 450},
        {"450 secondes", 450, 450},
        {"45 secondes", 45, 45},
        {"1h05", 3900, 3900},
        {"1 h 05 min", 3900, 3900},
        {"1 h 30 min", 5400, 5400},
        {"1 h 30", 5400, 5400},
        {"1,5 h", 5400, 5400},
        {"2 heures", 7200, 7200},
        {"1h05m30s", 3930, 3930},
        // A bare number takes the default unit.
        {"7.5", 450, 8},
        {"7,5", 450, 8},
        {"90", 5400, 90},
        {"10", 600, 10},
        {"0", 0, 0},
        {"\xC2\xA0"
         "9\xC2\xA0min",
         540, 540}, // no-break spaces
    };
    // Both units run on each row, which proves that a colon, a mark or a unit word leaves the
    // default no say. "1:30 h" is 90 minutes, 5400 s, either way; "6:30.5" is 390.5 s and rounds
    // to 391.
    for (const auto& c : cases) {
        EXPECT_EQ(parse_duration(c.text, 60), c.minutes_default) << '"' << c.text << '"';
        EXPECT_EQ(parse_duration(c.text, 1), c.seconds_default) << '"' << c.text << '"';
    }
}

// What does not read whole is refused, never guessed.
TEST(ParseDuration, RefusesWhatDoesNotReadWhole) {
    // Near misses of the accepted forms. Seconds after a colon need two digits ("7:5") and stay
    // below 60 ("7:75"); units must go from large to small ("30 s 10"); a decimal may not be
    // followed by a smaller part ("7.5 min 30"); a second bare number has no unit ("7 30"). Signs
    // are refused here too, since they belong to parse_signed_offset.
    const char* const refused[] = {
        "",        "   ",    "abc",        "vingt",       "20-24",      "25:99",       "7:75",
        "1:60:00", "7 30",   "-5",         "+5",          "-0:45",      "1:2:3:4",     "7:5",
        ":30",     "6:",     "1.5.3",      ".",           "min",        "7 min 75",    "1h60",
        "30 s 10", "7 ms",   "7.5 min 30", "7'30 min",    "7:30 s",     "1:02:03 min", "7:30:00:00",
        "env. 7",  "7 ou 8", "7/8",        "9 min 9 min", "30 s 1 min", "~7",
    };
    for (const char* text : refused) {
        // Refusal has to be -1 and not 0, because "0:00" is a valid duration of 0 seconds.
        EXPECT_EQ(parse_duration(text, 60), -1) << '"' << text << '"';
        EXPECT_EQ(parse_duration(text, 1), -1) << '"' << text << '"';
    }
}

// The halves and quarters of a minute charts and tank lids print; every
// other fraction is refused, and says why.
TEST(ParseDuration, FractionsOfTheUnit) {
    // The fraction is added to the number before the unit is applied: 7¼ under 60 is 7.25 × 60 =
    // 435, and under 1 it is 7.25, rounded to 7. In "1 h 7½" the hour fixes the next number as
    // minutes, so both columns give 3600 + 450 = 4050.
    const DurationCase read[] = {
        {"8\xC2\xBD", 510, 9},         // 8½
        {"8 \xC2\xBD", 510, 9},        // 8 ½
        {"8\xC2\xA0\xC2\xBD", 510, 9}, // 8, no-break space, ½
        {"8 1/2", 510, 9},             // a spreadsheet's fraction format
        {"8 1\xE2\x81\x84"
         "2",
         510, 9},              // 1⁄2 with the fraction slash
        {"7\xC2\xBC", 435, 7}, // 7¼
        {"6\xC2\xBE", 405, 7}, // 6¾
        {"6 3/4", 405, 7},
        {"9 1/4 min", 555, 555},
        {"8\xC2\xBD min", 510, 510},
        {"\xC2\xBD min", 30, 30}, // ½ min
        {"1/2", 30, 1},
        {"12 2/4", 750, 13},
        {"1 h 7\xC2\xBD", 4050, 4050}, // the last number may carry it, as a decimal
    };
    for (const auto& c : read) {
        EXPECT_EQ(parse_duration(c.text, 60), c.minutes_default) << '"' << c.text << '"';
        EXPECT_EQ(parse_duration(c.text, 1), c.seconds_default) << '"' << c.text << '"';
        // An empty reason goes with a text that was read, so it cannot serve alone as a sign of
        // refusal or success.
        EXPECT_EQ(duration_refusal(c.text, 60), "") << c.text;
    }
    // Fractions no chart prints: refused, with the reason.
    for (const char* text :
         {"8 1/3", "8\xE2\x85\x93", "8\xE2\x85\x9B", "7/8", "8 5/4", "8 0/2", "8 1/0", "81/2"}) {
        // "8 5/4" is more than a whole, "8 0/2" and "8 1/0" have a zero above or below the bar,
        // and "81/2" lacks the space that would make it 8 1/2. These get the explanation as well
        // as -1.
        EXPECT_EQ(parse_duration(text, 60), -1) << text;
        EXPECT_EQ(duration_refusal(text, 60), kFractionsRead) << text;
    }
    // A fraction that reads as no duration as a whole: refused like any text.
    for (const char* text : {"7.5 \xC2\xBD", "8 \xC2\xBD \xC2\xBD", "7:30\xC2\xBD", "\xC2\xBD 8",
                             "8 1/2/3", "8 \xC2\xBD min 30"}) {
        // Here -1 comes with an empty reason: the fraction itself is a readable one in several
        // rows, so telling the user which fractions are read would not help.
        EXPECT_EQ(parse_duration(text, 60), -1) << text;
        EXPECT_EQ(duration_refusal(text, 60), "") << text;
    }
}

// The product with the unit is what gets rounded, not the typed number: 0.01 × 60 = 0.6 gives 1.
// The 2.5 row tells rounding away from zero, 3, from rounding to even, which would give 2.
TEST(ParseDuration, RoundsHalfSecondsAwayFromZero) {
    EXPECT_EQ(parse_duration("0.004", 60), 0); // 0.24 s
    EXPECT_EQ(parse_duration("0.01", 60), 1);  // 0.6 s
    EXPECT_EQ(parse_duration("2.5", 1), 3);
    EXPECT_EQ(parse_duration("0.5", 1), 1);
    EXPECT_EQ(parse_duration("0.4", 1), 0);
}

TEST(ParseDuration, AbsurdInputIsRefusedWithoutOverflow) {
    // Hundreds of digits: no overflow, no crash, and no duration anyone wrote.
    const std::string digits(400, '9');
    // 400 nines exceed even the range of a double, so the size has to be caught before any
    // conversion to a 64-bit integer, whichever position the number takes.
    EXPECT_EQ(parse_duration(digits, 60), -1);
    EXPECT_EQ(parse_duration(digits + ":00", 60), -1);
    EXPECT_EQ(parse_duration("1:" + digits + ":00", 60), -1);
    // Twelve digits still read, and stay far inside the range.
    EXPECT_EQ(parse_duration("999999999999", 60), 59999999999940);
}

TEST(ParseSignedOffset, Examples) {
    // A bare number counts as seconds here, so "+30" is 30, while "-1:00" is a minute, -60. Unlike
    // parse_duration, a blank text is accepted and means no offset.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"+30", 30}, {"-0:45", -45}, {"-1 min", -60},    {"", 0},        {"  ", 0},
        {"45", 45},  {" -30 ", -30}, {"+1:00:00", 3600}, {"-1:00", -60}, {"+7'30", 450},
    };
    for (const auto& [text, expected] : cases) {
        // The result is optional because -1 is a legitimate offset and could not double as the
        // refusal value.
        auto v = parse_signed_offset(text);
        // ASSERT leaves the test at once, so the next line never dereferences an empty optional.
        ASSERT_TRUE(v.has_value()) << text;
        EXPECT_EQ(*v, expected) << text;
    }
    // A sign needs a duration behind it, and just one sign is taken: the rest must then pass the
    // same strict reading, which is why "-25:99" fails.
    for (const char* refused : {"abc", "-", "+", "--5", "-25:99", "+-3"})
        EXPECT_FALSE(parse_signed_offset(refused).has_value()) << refused;
}

TEST(ParseTemperature, NumbersWithTheirUnit) {
    // Fahrenheit is converted and rounded to a tenth: 70 °F is 38 × 5 / 9 = 21.11, so 21.1, and 75
    // °F is 23.89, so 23.9.
    const std::pair<const char*, double> celsius[] = {
        {"20", 20},      {"20,5", 20.5},  {"20.5", 20.5},       {"20 °C", 20},
        {"20°", 20},     {"20°C", 20},    {"20 c", 20},         {"24 ºC", 24},
        {"-2", -2},      {" 38 ", 38},    {"68 °F", 20},        {"68F", 20},
        {"70 °F", 21.1}, {"75 °f", 23.9}, {"20\xC2\xA0°C", 20}, // no-break space
    };
    for (const auto& [text, expected] : celsius) {
        auto v = parse_temperature(text);
        ASSERT_TRUE(v.has_value()) << text;
        EXPECT_DOUBLE_EQ(*v, expected) << text;
    }
    // A column in °F: a bare number is Fahrenheit, a written unit wins.
    EXPECT_DOUBLE_EQ(*parse_temperature("68", true), 20);
    EXPECT_DOUBLE_EQ(*parse_temperature("20 °C", true), 20);
    // (102 - 32) × 5 / 9 = 38.89, kept as 38.9.
    EXPECT_DOUBLE_EQ(*parse_temperature("102", true), 38.9);
    // Ranges, sums and alternatives are refused instead of yielding their first number; compare
    // "1+3", which parse_loose_number turns into 13. A unit without a number and an unknown unit
    // fail too.
    for (const char* nothing : {"", "vingt", "20-24", "20/24", "env. 20", "°C", "20 °K", "20 ou 21",
                                "--5", "1+3", "20,5,5"})
        EXPECT_FALSE(parse_temperature(nothing).has_value()) << nothing;
}

// Tries values at and just past the limits, which are inclusive: 1 to 10800 s for a development,
// up to 86400 s for a step, and 10 to 45 degrees for a bath.
TEST(Plausibility, RangesOfADevelopment) {
    EXPECT_FALSE(plausible_development_time(0));
    EXPECT_TRUE(plausible_development_time(1));
    EXPECT_TRUE(plausible_development_time(3 * 3600));
    EXPECT_FALSE(plausible_development_time(3 * 3600 + 1));
    EXPECT_TRUE(plausible_step_duration(24 * 3600));
    EXPECT_FALSE(plausible_step_duration(24 * 3600 + 1));
    EXPECT_FALSE(plausible_step_duration(0));
    EXPECT_FALSE(plausible_bath_temperature(9.9));
    EXPECT_TRUE(plausible_bath_temperature(10));
    EXPECT_TRUE(plausible_bath_temperature(45));
    EXPECT_FALSE(plausible_bath_temperature(45.1));
}

TEST(ParseLooseNumber, Examples) {
    // The plus in "1+3" is passed over, so its digits join into 13, whereas a minus after digits
    // ends the number and "20-25" gives 20. A second point ends it as well. A lone "." or a
    // doubled minus still counts as read, with the value 0.
    const std::pair<const char*, double> cases[] = {
        {"20 °C", 20}, {"20,5", 20.5}, {"-5", -5}, {"20-25", 20},  {".", 0},
        {"1+3", 13},   {".5", 0.5},    {"--5", 0}, {"1.2.3", 1.2}, {"-2,5 °C", -2.5},
    };
    for (const auto& [text, expected] : cases) {
        auto v = parse_loose_number(text);
        ASSERT_TRUE(v.has_value()) << text;
        EXPECT_DOUBLE_EQ(*v, expected) << text;
    }
    // Nothing number-like remains in these, and the empty result lets a caller tell them from a
    // real 0.
    for (const char* nothing : {"", "-", "abc", "°C", "+"})
        EXPECT_FALSE(parse_loose_number(nothing).has_value()) << nothing;
}

// The fallback applies when no number is read, not when the number is zero: "0" must give 0 and
// not 7.
TEST(ReadNumberField, DefaultWhenNothingIsRead) {
    EXPECT_DOUBLE_EQ(read_number_field("0,85", 7.0), 0.85);
    EXPECT_DOUBLE_EQ(read_number_field("", 7.0), 7.0);
    EXPECT_DOUBLE_EQ(read_number_field("x", 1.23), 1.23);
    EXPECT_DOUBLE_EQ(read_number_field("0", 7.0), 0.0);
}

TEST(FormatNumbers, FixedAndTrimmed) {
    struct Case {
        double x;
        int n;
        const char* fixed;
        const char* trimmed;
    };
    // Trimming removes zeros after the decimal point and then the bare point, so 100.0 becomes
    // "100" and 10 with no decimals keeps its zero. 1234.5 is an exact tie and goes to the even
    // neighbour, "1234".
    const Case cases[] = {
        {7.5, 2, "7.50", "7.5"},     {8, 2, "8.00", "8"},      {0.85, 2, "0.85", "0.85"},
        {100, 1, "100.0", "100"},    {1.0, 2, "1.00", "1"},    {0.748, 2, "0.75", "0.75"},
        {1.5129, 2, "1.51", "1.51"}, {-2, 1, "-2.0", "-2"},    {1234.5, 0, "1234", "1234"},
        {10, 0, "10", "10"},         {0.0001, 2, "0.00", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_fixed(c.x, c.n), c.fixed) << c.x;
        EXPECT_EQ(format_trimmed(c.x, c.n), c.trimmed) << c.x;
    }
}

TEST(FormatNumbers, Temperature) {
    // Rounding to a tenth comes before trimming: 20.04 becomes 20.0 and then "20", while 20.06
    // gives "20.1".
    const std::pair<double, const char*> cases[] = {{20, "20"},    {20.5, "20.5"},  {-2, "-2"},
                                                    {20.04, "20"}, {20.06, "20.1"}, {0, "0"}};
    for (const auto& [x, text] : cases)
        EXPECT_EQ(format_temperature(x), text) << x;
}

TEST(FormatNumbers, Duration) {
    // The hour field appears from 3600 s on and may grow past two digits, as in 100:00:00. A
    // negative duration is written as zero.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00"},       {45, "00:45"},      {390, "06:30"}, {3599, "59:59"},
        {3600, "01:00:00"}, {3723, "01:02:03"}, {-10, "00:00"}, {360000, "100:00:00"},
    };
    for (const auto& [s, text] : cases)
        EXPECT_EQ(format_duration(s), text) << s;
}

// Under a French locale printf writes "7,50"; nothing here may follow it.
TEST(FormatNumbers, IgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because setlocale returns a pointer into storage that a later call may overwrite, and
    // the name is needed again at the end.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale changes nothing, so skipping at this point leaves no locale to restore.
    if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) GTEST_SKIP() << "fr_FR.UTF-8 not installed";
    EXPECT_EQ(format_fixed(7.5, 2), "7.50");
    EXPECT_EQ(format_trimmed(0.85, 2), "0.85");
    EXPECT_EQ(format_temperature(20.5), "20.5");
    EXPECT_DOUBLE_EQ(*parse_loose_number("20,5"), 20.5);
    EXPECT_DOUBLE_EQ(*parse_loose_number("20.5"), 20.5);
    EXPECT_EQ(parse_duration("7.5 min", 60), 450);
    EXPECT_EQ(parse_duration("7,5 min", 60), 450);
    // The locale belongs to the whole process, so later tests would inherit the French one without
    // this.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
} // namespace tempiro

namespace tempiro {
namespace {

TEST(TextHelpers, LowerCaseAndTrim) {
    const std::pair<const char*, const char*> lower[] = {
        {"RÉVÉLATEUR", "révélateur"},
        {"ÇA", "ça"},
        {"Œ", "œ"},
        {"abc", "abc"},
        {"\xE9t\xE9", "\xE9t\xE9"}, // not UTF-8: bytes kept
        {"", ""},
    };
    for (const auto& [text, expected] : lower)
        EXPECT_EQ(unicode_lower(text), expected) << text;
    // Just the letters A to Z change here; the two bytes of É pass through, unlike in
    // unicode_lower.
    EXPECT_EQ(ascii_lower("RÉV"), "rÉv");
    // trim and trim_in_place remove the same blanks.
    const std::pair<std::string, std::string> trims[] = {
        {" \t a b \r\n", "a b"},    {"   ", ""}, {"", ""}, {"x", "x"}, {"\v\fx y\f", "x y"},
        {"\xC2\xA0x", "\xC2\xA0x"}, // a no-break space is not a blank here
    };
    for (const auto& [text, expected] : trims) {
        EXPECT_EQ(trim(text), expected) << text;
        // trim_in_place edits its argument and the table is const, so it works on a copy.
        std::string in_place = text;
        trim_in_place(in_place);
        EXPECT_EQ(in_place, expected) << text;
    }
}

} // namespace
} // namespace tempiro
