// One guard for every all-or-nothing change, nested or not.
#include <gtest/gtest.h>

#include "storage/db.h"
#include "support/temp_dir.h"

namespace tempiro::test {
namespace {

struct TransactionTest : ContextFixture {
    std::string films() {
        return ctx.db.query_text("SELECT COALESCE(group_concat(name, ','), '') FROM "
                                 "(SELECT name FROM films ORDER BY id)");
    }
    void add(const char* name) {
        ASSERT_TRUE(ctx.db.execute("INSERT INTO films (name) VALUES (?)", {name}));
    }
};

TEST_F(TransactionTest, RollsBackUnlessCommitted) {
    {
        Transaction t(ctx.db);
        ASSERT_TRUE(t.ok());
        EXPECT_FALSE(t.nested());
        add("A");
    }
    EXPECT_EQ(films(), "");
    EXPECT_FALSE(ctx.db.in_transaction());
    {
        Transaction t(ctx.db);
        add("B");
        EXPECT_TRUE(t.commit());
        EXPECT_FALSE(t.commit()); // once
    }
    EXPECT_EQ(films(), "B");
}

TEST_F(TransactionTest, NestedIsASavepointOfTheOuterOne) {
    {
        Transaction outer(ctx.db);
        add("A");
        {
            Transaction inner(ctx.db);
            ASSERT_TRUE(inner.ok());
            EXPECT_TRUE(inner.nested());
            add("B");
        } // rolled back alone
        {
            Transaction inner(ctx.db);
            add("C");
            {
                Transaction deeper(ctx.db);
                add("D");
                EXPECT_TRUE(deeper.commit());
            }
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(ctx.db.in_transaction());
        EXPECT_TRUE(outer.commit());
    }
    EXPECT_EQ(films(), "A,C,D");
    // The outer one decides for what its inner ones committed.
    {
        Transaction outer(ctx.db);
        Transaction inner(ctx.db);
        add("E");
        EXPECT_TRUE(inner.commit());
    }
    EXPECT_EQ(films(), "A,C,D");
    EXPECT_FALSE(ctx.db.in_transaction());
}

TEST_F(TransactionTest, AFailedCommitSaysSoAndLeavesNothing) {
    // A deferred foreign key is checked at COMMIT: the commit itself fails.
    ASSERT_TRUE(ctx.db.execute("CREATE TABLE child (p INTEGER REFERENCES films(id) "
                               "DEFERRABLE INITIALLY DEFERRED)"));
    {
        Transaction t(ctx.db);
        add("A");
        ASSERT_TRUE(ctx.db.execute("INSERT INTO child VALUES (999)"));
        ctx.db.set_last_error("");
        EXPECT_FALSE(t.commit());
        EXPECT_NE(ctx.db.last_error().find("FOREIGN KEY"), std::string::npos)
            << ctx.db.last_error();
    }
    EXPECT_FALSE(ctx.db.in_transaction());
    EXPECT_EQ(films(), "");
    // The outer transaction gone under an inner one: the inner cannot commit.
    {
        Transaction outer(ctx.db);
        Transaction inner(ctx.db);
        add("B");
        ASSERT_TRUE(ctx.db.execute("ROLLBACK"));
        EXPECT_FALSE(inner.commit());
        EXPECT_FALSE(outer.commit());
    }
    EXPECT_EQ(films(), "");
}

TEST_F(TransactionTest, EveryFailingStatementLeavesItsError) {
    ctx.db.set_last_error("");
    EXPECT_FALSE(ctx.db.execute("INSERT INTO nowhere VALUES (1)"));
    EXPECT_NE(ctx.db.last_error().find("no such table"), std::string::npos);
    ctx.db.set_last_error("");
    EXPECT_EQ(ctx.db.query_int("SELECT x FROM nowhere"), 0);
    EXPECT_NE(ctx.db.last_error().find("no such table"), std::string::npos);
    add("A");
    ctx.db.set_last_error("");
    Stmt s(ctx.db, "INSERT INTO films (name) VALUES ('A')");
    EXPECT_FALSE(s.run());
    EXPECT_NE(ctx.db.last_error().find("UNIQUE"), std::string::npos);
}

} // namespace
} // namespace tempiro::test
