// Reading a row into fields: each column by its field's type, in order, and
// a reader whose fields do not match the columns stopped before it puts a
// value into the wrong field.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/quoting.h"
#include "storage/bottles.h"
#include "storage/db.h"
#include "support/fixtures.h"

namespace tempiro::test {
namespace {

struct RowReader : DbFixture {
    std::int64_t big = -1;
    int small = -1;
    double real = -1;
    bool flag = false;
    std::string text = "avant";
    BottleStorage storage = BottleStorage::OpenDish;
};

TEST_F(RowReader, EachColumnByTheTypeOfItsField) {
    Stmt s(db, "SELECT ?, ?, ?, ?, ?, ?", {std::int64_t{1} << 40, 37, 2.5, -1, "Ilford « HC »", 2});
    ASSERT_TRUE(s.step());
    ASSERT_TRUE(s.read_into(big, small, real, flag, text, read_as(storage, bottle_storage_from)));
    EXPECT_EQ(big, std::int64_t{1} << 40); // not cut to 32 bits
    EXPECT_EQ(small, 37);
    EXPECT_DOUBLE_EQ(real, 2.5);
    EXPECT_TRUE(flag); // any number but 0
    EXPECT_EQ(text, "Ilford « HC »");
    EXPECT_EQ(storage, BottleStorage::FloatingLid);
    EXPECT_FALSE(s.failed());

    // A number the reader does not know reads as it says; 0 is false.
    Stmt t(db, "SELECT 0, 9");
    ASSERT_TRUE(t.step());
    ASSERT_TRUE(t.read_into(flag, read_as(storage, bottle_storage_from)));
    EXPECT_FALSE(flag);
    EXPECT_EQ(storage, BottleStorage::FullCapped);
}

TEST_F(RowReader, NullReadsAsZeroFalseAndEmpty) {
    flag = true;
    Stmt s(db, "SELECT NULL, NULL, NULL, NULL, NULL, NULL");
    ASSERT_TRUE(s.step());
    ASSERT_TRUE(s.read_into(big, small, real, flag, text, read_as(storage, bottle_storage_from)));
    EXPECT_EQ(big, 0);
    EXPECT_EQ(small, 0);
    EXPECT_EQ(real, 0.0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(text, "");
    EXPECT_EQ(storage, BottleStorage::FullCapped);
}

TEST_F(RowReader, FieldsThatAreNotAsManyAsTheColumnsReadNothing) {
    ASSERT_TRUE(db.execute("INSERT INTO films (name) VALUES ('A'), ('B'), ('C')"));
    for (const char* sql : {"SELECT id, name, 7 FROM films ORDER BY id", // a field too few
                            "SELECT id FROM films ORDER BY id"}) {       // a field too many
        SCOPED_TRACE(sql);
        big = -1;
        text = "avant";
        Stmt s(db, sql);
        ASSERT_TRUE(s.step());
        EXPECT_FALSE(s.read_into(big, text));
        EXPECT_EQ(big, -1);
        EXPECT_EQ(text, "avant");
        // The statement fails as a failing step does: the loop of a reader
        // ends at once, and the caller can tell why.
        EXPECT_TRUE(s.failed());
        EXPECT_FALSE(s.step());
        EXPECT_NE(db.last_error().find("colonne"), std::string::npos) << db.last_error();
    }

    // The same statement, reset, reads again when the fields fit.
    Stmt s(db, "SELECT id, name FROM films ORDER BY id");
    ASSERT_TRUE(s.step());
    EXPECT_FALSE(s.read_into(big));
    s.reset();
    ASSERT_TRUE(s.step());
    EXPECT_TRUE(s.read_into(big, text));
    EXPECT_EQ(text, "A");
}

TEST_F(RowReader, QueryRowFillsFromTheFirstRowOnly) {
    ASSERT_TRUE(db.execute("INSERT INTO films (name) VALUES ('A'), ('B')"));
    EXPECT_TRUE(db.query_row("SELECT id, name FROM films ORDER BY id", {}, big, text));
    EXPECT_EQ(text, "A");
    EXPECT_GT(big, 0);

    // No row, a failing statement, fields that do not fit: false, and the
    // fields keep what they held (a caller's defaults).
    text = "défaut";
    EXPECT_FALSE(db.query_row("SELECT id, name FROM films WHERE name = ?", {"Z"}, big, text));
    EXPECT_FALSE(db.query_row("SELECT id, name FROM nowhere", {}, big, text));
    EXPECT_FALSE(db.query_row("SELECT id, name FROM films", {}, text));
    EXPECT_EQ(text, "défaut");
}

TEST(DoubleQuoted, DoublesEveryQuoteInside) {
    EXPECT_EQ(double_quoted(""), "\"\"");
    EXPECT_EQ(double_quoted("a;b"), "\"a;b\"");
    EXPECT_EQ(double_quoted("\"x\" \"\""), "\"\"\"x\"\" \"\"\"\"\"");
    EXPECT_EQ(quote_identifier("my \"table\""), "\"my \"\"table\"\"\"");
}

} // namespace
} // namespace tempiro::test
