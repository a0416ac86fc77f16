#include "csv/dialect.h"

#include <gtest/gtest.h>

#include "base/values.h"

namespace tempiro {
namespace {

// A sep of 0 keeps the separator the reader detected. An override has to be set before the first
// record is read, because splitting uses r.Sep as it goes.
std::vector<CsvRecord> read_all(std::string text, char sep = 0) {
    CsvReader r = make_csv_reader(std::move(text));
    if (sep) r.Sep = sep;
    std::vector<CsvRecord> out;
    CsvRecord rec;
    while (read_csv_record(r, rec))
        out.push_back(rec);
    return out;
}

TEST(CsvDialect, NormaliseLineEnds) {
    EXPECT_EQ(normalise_line_ends("a\r\nb\rc\nd\r\n\r\n"), "a\nb\nc\nd\n\n");
    EXPECT_EQ(normalise_line_ends("\r\r\n"), "\n\n");
    EXPECT_EQ(normalise_line_ends(""), "");
}

TEST(CsvDialect, DetectSeparator) {
    const std::pair<const char*, char> cases[] = {
        {"a;b;c\nx,y,z,w,v", ';'}, // only the first line counts
        {"a;b,c", ';'},            // ";" wins its ties
        {"a;b\tc", ';'},
        {"a,b\tc", ','}, // "," wins a tie with TAB
        {"a\tb\tc,d", '\t'},
        {"a,b,c;d", ','},
        {"abc", ','},
        {"", ','},
        {"\na;b;c", ','}, // an empty first line is a first line
    };
    for (const auto& [text, sep] : cases)
        EXPECT_EQ(detect_separator(text), sep) << text;
}

// The times files' rule: ";" must outnumber the commas.
TEST(CsvDialect, DetectSeparatorOfATimesFile) {
    const std::pair<const char*, char> cases[] = {
        {"Film;Dilution;ISO", ';'},
        {"Film;Dilution,ISO", ','}, // a tie is not "more"
        {"Film;Dilution;ISO,x", ';'},
        {"Film\tDilution\tISO", '\t'},
        {"Film\tDilution,ISO", ','},
        {"Film,Dilution", ','},
        {"Film", ','},
        {"a;b\tc\td", ';'}, // the TABs do not count against ";"
        {"a;b;c\nx,y,z,w,v", ';'},
    };
    for (const auto& [text, sep] : cases)
        EXPECT_EQ(detect_separator(text, SeparatorRule::SemicolonOutnumbersCommas), sep) << text;
    // The same line under the typed files' rule, where they differ.
    EXPECT_EQ(detect_separator("a;b\tc\td"), '\t');
    EXPECT_EQ(detect_separator("Film;Dilution,ISO"), ';');
}

TEST(CsvDialect, CrLfAndLfGiveTheSameRecords) {
    const auto lf = read_all("Nom;Durée\nFix;5:00\nLavage;10:00\n");
    const auto crlf = read_all("Nom;Durée\r\nFix;5:00\r\nLavage;10:00\r\n");
    ASSERT_EQ(lf.size(), 3u);
    EXPECT_EQ(lf, crlf);
    EXPECT_EQ(lf[1], (CsvRecord{"Fix", "5:00"}));
}

TEST(CsvDialect, QuotedFields) {
    struct Case {
        const char* text;
        std::vector<CsvRecord> records;
    };
    // A quote switches quoting on or off anywhere in a field: ab"c;d"e opens after ab, keeps the
    // ";" as text and closes before e, giving abc;de. Inside quotes a doubled quote stands for one
    // quote, so "a"" runs to the end of the text and yields a".
    const Case cases[] = {
        {"\"\"\"hi\"\"\";x", {{"\"hi\"", "x"}}},
        {"ab\"c;d\"e", {{"abc;de"}}},
        {"\"a\nb\";c\nd", {{"a\nb", "c"}, {"d"}}},       // across lines
        {"\"a\r\nb\";c\r\nd", {{"a\r\nb", "c"}, {"d"}}}, // CR LF kept inside quotes
        {"\"unclosed;x\ny", {{"unclosed;x\ny"}}},        // runs to the end
        {"\"\"", {{""}}},
        {"x\"\"y", {{"xy"}}}, // an empty quoted part inside a field
        {"\"a\"\"", {{"a\""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_all(c.text, ';'), c.records) << c.text;
}

TEST(CsvDialect, FieldCountsAndBlankRecords) {
    auto recs = read_all("a;b;\n\n;;\n   \nlast", ';');
    ASSERT_EQ(recs.size(), 5u);
    EXPECT_EQ(recs[0], (CsvRecord{"a", "b", ""}));
    EXPECT_EQ(recs[1], (CsvRecord{""}));
    EXPECT_EQ(recs[2], (CsvRecord{"", "", ""}));
    EXPECT_EQ(recs[3], (CsvRecord{"   "}));
    EXPECT_EQ(recs[4], (CsvRecord{"last"}));

    // The typed imports skip every blank record; the table import only the
    // empty line, so a line of bare separators is data there.
    const bool blank[] = {false, true, true, true, false};
    // Three spaces form a single field and count as an empty line, while ";;" splits into three
    // fields and does not.
    const bool empty_line[] = {false, true, false, true, false};
    for (size_t i = 0; i < recs.size(); ++i) {
        EXPECT_EQ(is_blank_record(recs[i]), blank[i]) << i;
        EXPECT_EQ(is_empty_line_record(recs[i]), empty_line[i]) << i;
    }
}

TEST(CsvDialect, ReaderStopsAtTheEnd) {
    CsvReader r = make_csv_reader("a\n");
    CsvRecord rec;
    EXPECT_TRUE(read_csv_record(r, rec));
    EXPECT_EQ(rec, (CsvRecord{"a"}));
    // The text has two bytes, yet Pos ends at 3, one past the size. The final line end therefore
    // closes the record without opening another empty one.
    EXPECT_EQ(r.Pos, 3u);
    EXPECT_FALSE(read_csv_record(r, rec));
    EXPECT_TRUE(rec.empty());
    EXPECT_FALSE(read_csv_record(r, rec)); // and stays there

    CsvReader empty = make_csv_reader("");
    EXPECT_FALSE(read_csv_record(empty, rec));
}

TEST(CsvDialect, FoldHeader) {
    const std::pair<const char*, const char*> cases[] = {
        {"Révélateur", "revelateur"},
        {"Temp_pct_par_C", "temp_pct_par_c"},
        {"Étape", "etape"},
        {"Durée", "duree"},
        {"  DUREE  ", "duree"},
        {"ÀÂÄ ÎÏ ÔÖ ÙÛÜ Ç ÈÊË", "aaa ii oo uuu c eee"},
        {"Durée (min)", "duree (min)"},
        {"Œuvre", "œuvre"}, // outside the table: lower-cased only
        {"\tTab", "\ttab"}, // only spaces are trimmed
        {"", ""},
    };
    for (const auto& [text, folded] : cases)
        EXPECT_EQ(fold_header(text), folded) << text;
}

TEST(CsvDialect, FindColumnAndFieldAt) {
    // Alternatives are separated by "|" and compared with the folded header as whole names:
    // "duree" matches index 2, not "Durée (min)" at index 3.
    const CsvRecord header = {"Suite", "Étape", "  DUREE ", "Durée (min)", "suite"};
    EXPECT_EQ(find_column(header, "suite|sequence"), 0); // the left one of two
    EXPECT_EQ(find_column(header, "etape|step"), 1);
    EXPECT_EQ(find_column(header, "duree|duration"), 2);
    EXPECT_EQ(find_column(header, "ordre|order|n"), -1);
    EXPECT_EQ(find_column(header, "duree (min)"), 3);
    EXPECT_EQ(find_column({}, "x"), -1);

    const CsvRecord rec = {"a", "b"};
    EXPECT_EQ(field_at(rec, 0), "a");
    EXPECT_EQ(field_at(rec, 1), "b");
    // An index out of range reads as an empty field, so the -1 of find_column can be passed on
    // unchecked.
    EXPECT_EQ(field_at(rec, 2), "");
    EXPECT_EQ(field_at(rec, -1), "");
}

TEST(CsvDialect, ReadCsvNumber) {
    // Letters and units are skipped, so "1e3" gives 13. The first comma or dot is the decimal
    // point and a second one ends the number: "1.234,5" is 1.234, not 1234.5.
    const std::pair<const char*, double> cases[] = {
        {"0,85", 0.85}, {"7 %", 7},    {"-1.5", -1.5}, {"1.234,5", 1.234}, {"--5", -5}, {"5-", 5},
        {" 20 °C", 20}, {"-.5", -0.5}, {"x-3", -3},    {"1e3", 13},        {"-..5", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(read_csv_number(text), value) << text;
    for (const char* missing : {"-", "", "abc", ".", ",-"})
        EXPECT_EQ(read_csv_number(missing), kMissingNumber) << missing;
}

TEST(CsvDialect, ReadCsvInteger) {
    // Stricter than read_csv_number: parsing stops at the first unexpected character, so "x12" is
    // 0. Text without digits also gives 0 and cannot be told from a real zero.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"3", 3},  {"12 s", 12}, {"oui", 0}, {"1.5", 1}, {"  -4", -4},
        {"+7", 7}, {"", 0},      {"-", 0},   {"x12", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(read_csv_integer(text), value) << text;
    // Too many digits: what fits is kept, no overflow.
    EXPECT_GT(read_csv_integer("99999999999999999999999"), 99999999999999999);
    EXPECT_LT(read_csv_integer("-99999999999999999999999"), -99999999999999999);
}

} // namespace
} // namespace tempiro
