/*
 * Pins down how free-form durations, signed offsets and loose numbers are read, how numbers,
 * temperatures and durations are written back, and how text is lowercased and trimmed. Most tests
 * walk a table of inputs and expected results, and stream the input into the failure message so
 * that the failing row can be found. The tests share nothing but the process locale, which one of
 * them switches and then puts back.
 */
#include "knowledge/values.h"

#include <clocale>
#include <gtest/gtest.h>

namespace tempiro {
namespace {

// One text read under two default units. Both results are in seconds, whatever the column names
// suggest: "90" gives 90 * 60 = 5400 in the first column and 90 in the second. -1 means that no
// duration could be read, which keeps it apart from a real zero such as "0:00".
struct DurationCase {
    const char* text;
    std::int64_t minutes_default; // default unit 60
    std::int64_t seconds_default; // default unit 1
};

TEST(ParseDuration, PublishedForms) {
    const DurationCase cases[] = {
        {"6:30", 390, 390},
        {"1:02:03", 3723, 3723},
        {"9 min", 540, 540},
        {"7.5 min", 450, 450},
        {"7,5 min", 450, 450},
        {"2min", 120, 120},
        {"45 s", 45, 45},
        {"30s", 30, 30},
        {"6'30", 390, 390},
        {"6\xE2\x80\x99"
         "30",
         390, 390}, // typographic apostrophe
        {"90", 5400, 90},
        {"-5", 300, 5},
        {"1 h 30 min", 7800, 7800},
        {"0", -1, -1},
        {"", -1, -1},
        {"   ", -1, -1},
        {"abc", -1, -1},
        {"0:00", 0, 0},
        {"1:2:3:4", -1, -1},
        // The colon form wins over a unit word.
        {"6:30 min", 390, 390},
        // "sec" is found inside the word.
        {"45 secondes", 45, 45},
        // A final full stop hides the "s": the default unit applies.
        {"30 s.", 1800, 30},
        {"  9 MIN  ", 540, 540},
        // Fields are whole numbers from their leading digits.
        {"6:30.5", 390, 390},
        {":30", 30, 30},
        {"6:", 360, 360},
        // Three apostrophes are three colons.
        {"6'30''", -1, -1},
        // A second point ends the number.
        {"1.5.3", 90, 2},
        {".", -1, -1},
        {"5 mn", 300, 300},
    };
    for (const auto& c : cases) {
        // The quotes around the text make the empty and blank cases visible in a failure message.
        EXPECT_EQ(parse_duration(c.text, 60), c.minutes_default) << '"' << c.text << '"';
        EXPECT_EQ(parse_duration(c.text, 1), c.seconds_default) << '"' << c.text << '"';
    }
}

TEST(ParseDuration, RoundsHalfSecondsAwayFromZero) {
    EXPECT_EQ(parse_duration("0.004", 60), 0); // 0.24 s
    EXPECT_EQ(parse_duration("0.01", 60), 1);  // 0.6 s
    // Exact halves tell the rounding rules apart: rounding to even would give 2 here and 0 for
    // 0.5.
    EXPECT_EQ(parse_duration("2.5", 1), 3);
    EXPECT_EQ(parse_duration("0.5", 1), 1);
    EXPECT_EQ(parse_duration("0.4", 1), 0);
}

TEST(ParseDuration, AbsurdInputStaysFinite) {
    // Hundreds of digits: no overflow, no crash, a positive duration.
    const std::string digits(400, '9');
    // 400 nines exceed the range of a double as well as of a 64-bit integer, so the value has to
    // be limited before it is converted. Only the sign is checked, not the limit chosen.
    EXPECT_GT(parse_duration(digits, 60), 0);
    EXPECT_GT(parse_duration(digits + ":" + digits, 60), 0);
    EXPECT_GT(parse_duration(digits + ":" + digits + ":" + digits, 60), 0);
}

TEST(ParseSignedOffset, Examples) {
    // Unreadable text gives 0 here, not -1, because negative results are valid offsets. "-0:45"
    // needs its sign kept apart from the fields, since an integer minus zero would lose it. A bare
    // number counts as seconds.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"+30", 30}, {"-0:45", -45}, {"-1 min", -60}, {"abc", 0},     {"", 0},
        {"  ", 0},   {"-", 0},       {"45", 45},      {" -30 ", -30}, {"+1:00:00", 3600},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse_signed_offset(text), expected) << text;
}

TEST(ParseLooseNumber, Examples) {
    const std::pair<const char*, double> cases[] = {
        {"20 °C", 20}, {"20,5", 20.5}, {"-5", -5}, {"20-25", 20},  {".", 0},
        {"1+3", 13},   {".5", 0.5},    {"--5", 0}, {"1.2.3", 1.2}, {"-2,5 °C", -2.5},
    };
    for (const auto& [text, expected] : cases) {
        auto v = parse_loose_number(text);
        // Ends the test on an empty result, before the next line dereferences it.
        ASSERT_TRUE(v.has_value()) << text;
        EXPECT_DOUBLE_EQ(*v, expected) << text;
    }
    // Without a digit or a point there is no value at all, whereas "." above reads as 0.
    for (const char* nothing : {"", "-", "abc", "°C", "+"})
        EXPECT_FALSE(parse_loose_number(nothing).has_value()) << nothing;
}

TEST(ReadNumberField, DefaultWhenNothingIsRead) {
    EXPECT_DOUBLE_EQ(read_number_field("0,85", 7.0), 0.85);
    EXPECT_DOUBLE_EQ(read_number_field("", 7.0), 7.0);
    EXPECT_DOUBLE_EQ(read_number_field("x", 1.23), 1.23);
    // A zero that was really read must not be replaced by the default.
    EXPECT_DOUBLE_EQ(read_number_field("0", 7.0), 0.0);
}

TEST(FormatNumbers, FixedAndTrimmed) {
    struct Case {
        double x;
        int n;
        const char* fixed;
        const char* trimmed;
    };
    // Trimming only touches zeros after the decimal point, so 100 and 10 keep theirs. The tie
    // 1234.5 goes to the even 1234, unlike the rounding of durations.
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
    // One decimal, then trimmed: 20.04 rounds to 20.0 and shows as "20", while 20.06 becomes
    // "20.1".
    const std::pair<double, const char*> cases[] = {{20, "20"},    {20.5, "20.5"},  {-2, "-2"},
                                                    {20.04, "20"}, {20.06, "20.1"}, {0, "0"}};
    for (const auto& [x, text] : cases)
        EXPECT_EQ(format_temperature(x), text) << x;
}

TEST(FormatNumbers, Duration) {
    // The hours field appears from 3600 s on and may grow past two digits. Negative durations show
    // as zero.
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
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale changes nothing, so skipping here leaves no locale to restore.
    if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) GTEST_SKIP() << "fr_FR.UTF-8 not installed";
    EXPECT_EQ(format_fixed(7.5, 2), "7.50");
    EXPECT_EQ(format_trimmed(0.85, 2), "0.85");
    EXPECT_EQ(format_temperature(20.5), "20.5");
    EXPECT_DOUBLE_EQ(*parse_loose_number("20,5"), 20.5);
    EXPECT_DOUBLE_EQ(*parse_loose_number("20.5"), 20.5);
    EXPECT_EQ(parse_duration("7.5 min", 60), 450);
    EXPECT_EQ(parse_duration("7,5 min", 60), 450);
    // The locale belongs to the whole process and would leak into later tests. The checks above
    // are EXPECT, not ASSERT, so a failed one still reaches this line.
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
    // Only A to Z change; the UTF-8 bytes of "É" pass through untouched.
    EXPECT_EQ(ascii_lower("RÉV"), "rÉv");
    EXPECT_EQ(trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(trim("   "), "");
}

} // namespace
} // namespace tempiro
