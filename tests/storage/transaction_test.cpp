// One guard for every all-or-nothing change, nested or not.
#include <gtest/gtest.h>

#include "storage/db.h"
#include "support/fixtures.h"

namespace tempiro::test {
namespace {

struct TransactionTest : DbFixture {
    std::string films() {
        // The inner query fixes the order by id before the names are joined. With no films
        // group_concat gives NULL, which COALESCE turns into the empty text the tests compare
        // with.
        return db.query_text("SELECT COALESCE(group_concat(name, ','), '') FROM "
                             "(SELECT name FROM films ORDER BY id)");
    }
    // ASSERT_TRUE returns from this helper only; the calling test records the failure and goes on.
    void add(const char* name) {
        ASSERT_TRUE(db.execute("INSERT INTO films (name) VALUES (?)", {name}));
    }
};

TEST_F(TransactionTest, RollsBackUnlessCommitted) {
    {
        Transaction t(db);
        ASSERT_TRUE(t.ok());
        EXPECT_FALSE(t.nested());
        add("A");
    }
    // The guard left its block without a commit, so its destructor has undone the insert.
    EXPECT_EQ(films(), "");
    EXPECT_FALSE(db.in_transaction());
    {
        Transaction t(db);
        add("B");
        EXPECT_TRUE(t.commit());
        EXPECT_FALSE(t.commit()); // once
    }
    EXPECT_EQ(films(), "B");
}

TEST_F(TransactionTest, NestedIsASavepointOfTheOuterOne) {
    {
        Transaction outer(db);
        add("A");
        {
            Transaction inner(db);
            ASSERT_TRUE(inner.ok());
            EXPECT_TRUE(inner.nested());
            add("B");
        } // rolled back alone
        {
            Transaction inner(db);
            add("C");
            {
                Transaction deeper(db);
                add("D");
                EXPECT_TRUE(deeper.commit());
            }
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(db.in_transaction());
        EXPECT_TRUE(outer.commit());
    }
    // B went with its own savepoint. D passed from deeper to inner to outer, and was kept because
    // all three committed.
    EXPECT_EQ(films(), "A,C,D");
    // The outer one decides for what its inner ones committed.
    {
        Transaction outer(db);
        Transaction inner(db);
        add("E");
        // This commit only hands E to the outer transaction, which then ends uncommitted and takes
        // E with it.
        EXPECT_TRUE(inner.commit());
    }
    EXPECT_EQ(films(), "A,C,D");
    EXPECT_FALSE(db.in_transaction());
}

TEST_F(TransactionTest, AFailedCommitSaysSoAndLeavesNothing) {
    // A deferred foreign key is checked at COMMIT: the commit itself fails.
    ASSERT_TRUE(db.execute("CREATE TABLE child (p INTEGER REFERENCES films(id) "
                           "DEFERRABLE INITIALLY DEFERRED)"));
    {
        Transaction t(db);
        add("A");
        // No film has the id 999, yet the insert succeeds because the check is deferred.
        ASSERT_TRUE(db.execute("INSERT INTO child VALUES (999)"));
        // Cleared so that the message found below can come only from the commit.
        db.set_last_error("");
        EXPECT_FALSE(t.commit());
        EXPECT_NE(db.last_error().find("clé étrangère"), std::string::npos) << db.last_error();
    }
    EXPECT_FALSE(db.in_transaction());
    EXPECT_EQ(films(), "");
    // The outer transaction gone under an inner one: the inner cannot commit.
    {
        Transaction outer(db);
        Transaction inner(db);
        add("B");
        // Ends the whole transaction without going through the guards, so the savepoint of the
        // inner one is gone as well.
        ASSERT_TRUE(db.execute("ROLLBACK"));
        EXPECT_FALSE(inner.commit());
        EXPECT_FALSE(outer.commit());
    }
    EXPECT_EQ(films(), "");
}

TEST_F(TransactionTest, EveryFailingStatementLeavesItsError) {
    db.set_last_error("");
    EXPECT_FALSE(db.execute("INSERT INTO nowhere VALUES (1)"));
    EXPECT_NE(db.last_error().find("table introuvable"), std::string::npos);
    db.set_last_error("");
    // A failed query also gives 0, so the result alone does not show the error; last_error does.
    EXPECT_EQ(db.query_int("SELECT x FROM nowhere"), 0);
    EXPECT_NE(db.last_error().find("table introuvable"), std::string::npos);
    add("A");
    db.set_last_error("");
    Stmt s(db, "INSERT INTO films (name) VALUES ('A')");
    // The statement names an existing table, so it fails when run, on the second "A".
    EXPECT_FALSE(s.run());
    EXPECT_NE(db.last_error().find("doit être unique"), std::string::npos);
}

} // namespace
} // namespace tempiro::test
