// The one tokenizer behind every CSV reader: quotes, separators and what a
// line break does in each of its two modes.
#include "base/csv_tokens.h"

#include <gtest/gtest.h>

namespace tempiro {
namespace {

using Fields = std::vector<std::string>;

// Every record of the text, read from the start.
std::vector<Fields> records(std::string_view text, char sep, CsvLineBreaks breaks) {
    std::vector<Fields> out;
    Fields fields;
    std::size_t pos = 0;
    do {
        const std::size_t next = read_csv_fields(text, pos, sep, breaks, fields);
        EXPECT_GT(next, pos) << text; // always moves on
        pos = next;
        out.push_back(fields);
    } while (pos < text.size());
    return out;
}

TEST(CsvTokens, QuotesAndSeparatorsAlikeInBothModes) {
    struct Case {
        const char* text;
        char sep;
        Fields fields;
    };
    const Case cases[] = {
        {"HP5;\"1+1; stock\";400", ';', {"HP5", "1+1; stock", "400"}},
        {"a,b,c", ',', {"a", "b", "c"}},
        {"a,b\tc", '\t', {"a,b", "c"}},
        {"a;b\tc", ',', {"a;b\tc"}},
        {"a;b;", ';', {"a", "b", ""}},
        {";;", ';', {"", "", ""}},
        {"  a  ; b ", ';', {"  a  ", " b "}}, // spaces are the readers' business
        {"\"\"\"hi\"\"\";x", ';', {"\"hi\"", "x"}},
        {"\"say \"\"hi\"\"\";x", ';', {"say \"hi\"", "x"}},
        {"ab\"c;d\"e", ';', {"abc;de"}}, // a quote opens anywhere in a field
        {"x\"\"y", ';', {"xy"}},         // an empty quoted part
        {"\"a\"\"", ';', {"a\""}},
        {"\"\"", ';', {""}},
        {"\"unclosed;rest", ';', {"unclosed;rest"}},
        {"Révélateur;«20 °C»;🧪", ';', {"Révélateur", "«20 °C»", "🧪"}},
        {"", ';', {""}},
    };
    for (const auto& c : cases)
        for (CsvLineBreaks breaks : {CsvLineBreaks::Content, CsvLineBreaks::EndRecord}) {
            Fields fields{"left over"};
            EXPECT_EQ(read_csv_fields(c.text, 0, c.sep, breaks, fields),
                      std::string_view(c.text).size())
                << c.text;
            EXPECT_EQ(fields, c.fields) << c.text;
        }
}

TEST(CsvTokens, LineBreaks) {
    struct Case {
        const char* text;
        std::vector<Fields> end_record; // records when a line feed ends one
        std::vector<Fields> content;    // the text as one line
    };
    const Case cases[] = {
        {"a;b\nc", {{"a", "b"}, {"c"}}, {{"a", "b\nc"}}},
        {"a;b\r\nc\r\n", {{"a", "b"}, {"c"}}, {{"a", "b\r\nc\r\n"}}},
        {"a\rb;c", {{"ab", "c"}}, {{"a\rb", "c"}}}, // a CR outside quotes is dropped
        {"\"a\nb\";c\nd", {{"a\nb", "c"}, {"d"}}, {{"a\nb", "c\nd"}}},
        {"\"a\r\nb\";c\r\nd", {{"a\r\nb", "c"}, {"d"}}, {{"a\r\nb", "c\r\nd"}}},
        {"\"unclosed;x\ny", {{"unclosed;x\ny"}}, {{"unclosed;x\ny"}}},
        {"a\n\n;;\n", {{"a"}, {""}, {"", "", ""}}, {{"a\n\n", "", "\n"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(records(c.text, ';', CsvLineBreaks::EndRecord), c.end_record) << c.text;
        EXPECT_EQ(records(c.text, ';', CsvLineBreaks::Content), c.content) << c.text;
    }
}

TEST(CsvTokens, StartsWhereAsked) {
    const std::string_view text = "skip;me\n\"x;y\";z\n";
    Fields fields;
    EXPECT_EQ(read_csv_fields(text, 8, ';', CsvLineBreaks::EndRecord, fields), text.size());
    EXPECT_EQ(fields, (Fields{"x;y", "z"}));
    // At the end there is still one, empty, field: the caller decides that
    // the text is over.
    EXPECT_EQ(read_csv_fields(text, text.size(), ';', CsvLineBreaks::EndRecord, fields),
              text.size());
    EXPECT_EQ(fields, (Fields{""}));
}

} // namespace
} // namespace tempiro
