// Cutting a times file into its lines and fields.
#include "csv/times_rows.h"

#include <gtest/gtest.h>

namespace tempiro {
namespace {

using Fields = std::vector<std::string>;

TEST(TimesRows, Split) {
    struct Case {
        const char* line;
        char sep;
        Fields fields;
    };
    const Case cases[] = {
        {"HP5;\"1+1; stock\";400", ';', {"HP5", "1+1; stock", "400"}},
        {"a;b;", ';', {"a", "b", ""}},
        {"  a  ; b ", ';', {"a", "b"}},
        {"no separator here", ';', {"no separator here"}},
        {"\"say \"\"hi\"\"\";x", ';', {"say \"hi\"", "x"}},
        {"ab\"c;d\"e", ';', {"abc;de"}},
        {"\"unclosed;rest", ';', {"unclosed;rest"}},
        {"\xC2\xA0"
         "20\xC2\xA0°C\xC2\xA0;x",
         ';',
         {"20 °C", "x"}}, // no-break spaces
        {"a,b\tc", '\t', {"a,b", "c"}},
        {"", ';', {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split_times_line(c.line, c.sep), c.fields) << c.line;
}

// Blank lines are skipped, but every line counts for the numbers that the
// report gives.
TEST(TimesRows, LinesAndTheirNumbers) {
    const std::string text = "a\n\n  \nb;c\n\nd";
    TimesLines lines(text);
    std::vector<std::pair<std::string, std::int64_t>> got;
    std::string_view line;
    while (lines.next(line))
        got.emplace_back(std::string(line), lines.number());
    EXPECT_EQ(got,
              (std::vector<std::pair<std::string, std::int64_t>>{{"a", 1}, {"b;c", 4}, {"d", 6}}));
    // From the middle, numbered on from the line before.
    TimesLines rest(text, text.find("b;c"), 3);
    ASSERT_TRUE(rest.next(line));
    EXPECT_EQ(line, "b;c");
    EXPECT_EQ(rest.number(), 4);
    EXPECT_EQ(rest.offset(), text.find("b;c"));
}

} // namespace
} // namespace tempiro
