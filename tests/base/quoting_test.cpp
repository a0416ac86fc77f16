// Double-quoting, the writing side of the CSV tokenizer: what it quotes
// the tokenizer reads back as one field holding the text, whatever it
// holds.
#include "base/quoting.h"

#include <gtest/gtest.h>

#include "base/csv_tokens.h"

namespace tempiro {
namespace {

TEST(Quoting, DoublesEveryQuoteInside) {
    EXPECT_EQ(double_quoted(""), "\"\"");
    EXPECT_EQ(double_quoted("HP5"), "\"HP5\"");
    EXPECT_EQ(double_quoted("\""), "\"\"\"\"");
    EXPECT_EQ(double_quoted("un \"deux\""), "\"un \"\"deux\"\"\"");
}

TEST(Quoting, TheTokenizerReadsBackTheText) {
    const char* const texts[] = {"",       "a;b",    "\"",        "\"\"",   "a\"b;c\"",
                                 "l1\nl2", "l1\r\n", "'=SUM(A1)", "é;\"ü\""};
    std::vector<std::string> fields;
    for (const char* t : texts) {
        const std::string line = double_quoted(t) + ";next";
        const std::size_t end = read_csv_fields(line, 0, ';', CsvLineBreaks::EndRecord, fields);
        EXPECT_EQ(end, line.size()) << t;
        ASSERT_EQ(fields.size(), 2u) << t;
        EXPECT_EQ(fields[0], t);
        EXPECT_EQ(fields[1], "next");
    }
}

} // namespace
} // namespace tempiro
