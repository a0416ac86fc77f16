// Cutting a times file into its lines and fields.
#include "csv/times_rows.h"

#include <gtest/gtest.h>

#include "base/values.h"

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

// A field that opens with a quote runs over line breaks until it closes;
// a quote in the middle of a field, or one that never closes, does not
// take the next lines with it.
TEST(TimesRows, QuotedFieldsSpanLines) {
    const std::string text = "Film;Temps\n"
                             "\"Tri-X\n400\";9\n" // 2-3: one record
                             "HP5 5\"x4\";8\n"    // 4: a quote inside a field
                             "\"Delta;7\n"        // 5: never closed
                             "FP4;6\n"
                             " \"a \"\"b\"\"\nc\" ;5\n"; // 7-8, doubled quotes inside
    TimesLines lines(text, 0, 0, ';');
    std::vector<std::pair<std::string, std::int64_t>> got;
    std::string_view line;
    while (lines.next(line))
        got.emplace_back(std::string(line), lines.number());
    const std::vector<std::pair<std::string, std::int64_t>> expected = {
        {"Film;Temps", 1}, {"\"Tri-X\n400\";9", 2},       {"HP5 5\"x4\";8", 4}, {"\"Delta;7", 5},
        {"FP4;6", 6},      {" \"a \"\"b\"\"\nc\" ;5", 7},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(split_times_line(expected[1].first, ';'), (Fields{"Tri-X\n400", "9"}));
    // Without a separator every line stands alone (the header search).
    TimesLines plain(text);
    ASSERT_TRUE(plain.next(line));
    ASSERT_TRUE(plain.next(line));
    EXPECT_EQ(line, "\"Tri-X");
}

TEST(TimesRows, RecordsNoChartHolds) {
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"HP5;1+1;400;9;20", ""},
        {"Tri-X\t400;9", ""}, // a tab inside a name, as the exports round-trip it
        {"\"a\nb\";9", ""},
        {"Ilford\0HP5+;9;20"s, "caractère nul (U+0000) dans la ligne"},
        {"HP5\x01;9", "caractère de contrôle (U+0001) dans la ligne"},
        {"HP5\x7F;9", "caractère de contrôle (U+007F) dans la ligne"},
        {"HP5\xC2\x85;9", "caractère de contrôle (U+0085) dans la ligne"},
        {"HP5\xEF\xBF\xBD;9",
         "octets illisibles dans la ligne (le fichier est lu en UTF-8, cette ligne n'en est pas)"},
        {"Koda\xEF\xBB\xBFk;9", "marque d'ordre des octets (BOM) dans la ligne"},
        {std::string(kLongestTimesLine + 1, 'a'), "ligne trop longue (65\xE2\x80\xAF"
                                                  "537 octets ; 65\xE2\x80\xAF"
                                                  "536 au plus)"},
    };
    for (const auto& [record, why] : cases)
        EXPECT_EQ(record_refusal(record), why) << record.substr(0, 20);
    // Names longer than any film's are refused, counted in characters.
    TimesColumns columns = positional_times_columns();
    TimesRow row;
    std::string why;
    Fields fields = {std::string(kLongestName, 'x'), "1+1", "400", "9", "20"};
    EXPECT_EQ(read_times_row(fields, columns, row, why), RowFate::Readable);
    std::string accented;
    for (size_t i = 0; i < kLongestName; ++i)
        accented += "é";
    fields[0] = accented; // 600 bytes, 300 characters
    EXPECT_EQ(read_times_row(fields, columns, row, why), RowFate::Readable);
    fields[0] += "é";
    EXPECT_EQ(read_times_row(fields, columns, row, why), RowFate::Refused);
    EXPECT_EQ(why, "nom du film trop long (301 caractères ; 300 au plus)");
    // A guarded name is read without its guard.
    fields[0] = "'=HP5";
    EXPECT_EQ(read_times_row(fields, columns, row, why), RowFate::Readable);
    EXPECT_EQ(row.film, "=HP5");
    // A fraction no chart prints says so.
    fields[3] = "8 1/3";
    EXPECT_EQ(read_times_row(fields, columns, row, why), RowFate::Refused);
    EXPECT_EQ(why, std::string("temps illisible (8 1/3 : ") + kFractionsRead + ")");
}

} // namespace
} // namespace tempiro
