// The description of the tables against the schema the steps make.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "storage/db.h"
#include "storage/schema.h"
#include "storage/tables.h"
#include "support/temp_dir.h"

using namespace tempiro;

TEST(Tables, EveryTableOfANewDatabaseOnceParentsFirst) {
    test::TempDir dir;
    Db db;
    ASSERT_TRUE(open_database(db, dir.file("new.db")).ok);
    std::vector<std::string> made;
    Stmt s(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
               "ORDER BY rowid");
    while (s.step())
        made.push_back(s.text(0));
    // The first step makes them in the described order.
    EXPECT_EQ(made, std::vector<std::string>(kTableNames.begin(), kTableNames.end()));

    // Every table a foreign key refers to comes before the tables that refer
    // to it, so that imports in this order never meet a missing parent.
    std::set<std::string> before;
    for (const auto& t : kTables) {
        Stmt f(db, "SELECT \"table\" FROM pragma_foreign_key_list(?)", {t.name});
        while (f.step())
            EXPECT_TRUE(before.count(f.text(0))) << t.name << " refers to " << f.text(0);
        before.insert(t.name);
    }
}

TEST(Tables, RolesAndRanksOfTheTableFiles) {
    struct Case {
        const char* name;
        bool bookkeeping;
        int rank;
    };
    const Case cases[] = {
        {"developers", false, 1},
        {"films", false, 2},
        {"dev_times", false, 3},
        {"sequences", false, 4},
        {"sequence_steps", false, 5},
        {"developments", false, 6},
        {"steps", false, 7},
        {"settings", false, 8},
        {"run_state", true, 50},
        {"run_steps", true, 50},
        {"run_log", true, 50},
        {"csv_imports", true, 50},
        // Compared without letter case: a table made by hand may be named so.
        {"RUN_LOG", true, 50},
        {"Developers", false, 1},
        {"notes", false, 50},
        {"run_log_old", false, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_bookkeeping_table(c.name), c.bookkeeping);
        EXPECT_EQ(table_file_rank(c.name), c.rank);
    }
    EXPECT_EQ(find_table("notes"), nullptr);
    ASSERT_NE(find_table("Steps"), nullptr);
    EXPECT_STREQ(find_table("Steps")->name, "steps");
}
