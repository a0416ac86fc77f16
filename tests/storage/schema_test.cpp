// Opening, creating and upgrading database files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/file.h>
#include <unistd.h>

#include "base/file_descriptor.h"
#include "base/wall_time.h"
#include "storage/db.h"
#include "storage/sample_data.h"
#include "storage/scenario_reads.h"
#include "storage/schema.h"
#include "support/failing_statements.h"
#include "support/older_files.h"
#include "support/statement_work.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"

using namespace tempiro;
using tempiro::test::TempDir;
using tempiro::test::write_pre_sequence_file;

namespace {

using enum AgitationMode;

std::vector<std::string> columns(Db& db, const std::string& table) {
    std::vector<std::string> out;
    Stmt s(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid", {table});
    while (s.step())
        out.push_back(s.text(0));
    return out;
}

// The name filter drops SQLite's internal tables, such as the sqlite_sequence that AUTOINCREMENT
// creates. ORDER BY name compares bytes, the same order std::sort gives a vector of strings, so
// the result can be compared with a sorted kTableNames.
std::vector<std::string> tables(Db& db) {
    std::vector<std::string> out;
    Stmt s(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
               "ORDER BY name");
    while (s.step())
        out.push_back(s.text(0));
    return out;
}

// Everything a file holds, as text, to compare two states of it.
std::string dump(Db& db) {
    std::string out;
    for (const auto& t : tables(db)) {
        out += "[" + t + "]\n";
        Stmt s(db, "SELECT * FROM " + quote_identifier(t) + " ORDER BY 1");
        while (s.step()) {
            for (int i = 0; i < s.column_count(); ++i)
                out += s.text(i) + "|";
            out += "\n";
        }
    }
    out += db.query_text("SELECT group_concat(sql, ';') FROM sqlite_master");
    return out;
}

} // namespace

TEST(Schema, NewFileGetsTwelveTablesUpgradedColumnsAndSampleScenario) {
    TempDir dir;
    Db db;
    ASSERT_TRUE(open_database(db, dir.file("new.db")).ok);
    // kTableNames keeps an order of its own, so a copy is sorted before it is compared with the
    // name-ordered result of tables().
    std::vector<std::string> expected(std::begin(kTableNames), std::end(kTableNames));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tables(db), expected);
    EXPECT_EQ(columns(db, "developers"),
              (std::vector<std::string>{"id", "name", "temp_coeff_pct", "rotary_reduction",
                                        "push_factor", "pull_factor", "dilution_exponent",
                                        "auto_corr", "stock_film_pct", "coeff_validated",
                                        "coeff_user", "temp_lines", "push_lines", "pull_lines",
                                        "dilution_lines", "rotary_30s_lines", "rotary_30s"}));
    EXPECT_EQ(db.query_int("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(db.busy_patience(), -1) << "once open, a lock is waited for as long as it lasts";
    EXPECT_NE(db.query_text("PRAGMA journal_mode"), "wal");

    auto list = read_scenario_list(db);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].second, "Développement N&B (exemple)");
    auto steps = read_scenario_steps(db, list[0].first);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].Label, "Révélateur");
    EXPECT_EQ(steps[0].DurationSec, 390);
    EXPECT_EQ(steps[0].Kind, KindDeveloper);
    EXPECT_EQ(steps[0].Agit, (AgitationPlan{Scheduled, 60, 60, 10, 0}));
    EXPECT_EQ(steps[1].Label, "Bain d'arrêt");
    EXPECT_EQ(steps[1].Agit.Mode, Continuous);
    EXPECT_EQ(steps[3].Label, "Lavage");
    EXPECT_EQ(steps[3].DurationSec, 600);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM sequences"), 0);

    ScenarioRecord rec;
    ASSERT_TRUE(read_scenario(db, list[0].first, rec));
    // The four sample steps add up to 1320 seconds. The scenario has no sequence here, so nothing
    // else counts towards the total.
    EXPECT_EQ(rec.total_sec, 390 + 30 + 300 + 600);
    EXPECT_EQ(rec.active, 1);
    EXPECT_EQ(rec.dev_time_id, 0);
}

TEST(Schema, OpeningTwiceChangesNothing) {
    TempDir dir;
    std::string path = dir.file("twice.db");
    std::string first;
    {
        Db db;
        ASSERT_TRUE(open_database(db, path).ok);
        first = dump(db);
    }
    Db db;
    ASSERT_TRUE(open_database(db, path).ok);
    EXPECT_EQ(dump(db), first);
}

// The file is already at the current schema when it is opened the second time, so the sample
// depends on developments being empty and not on the file being new. Sequences get no such refill:
// the pool stays empty.
TEST(Schema, AllScenariosDeletedGetsTheSampleBackButNoSequences) {
    TempDir dir;
    std::string path = dir.file("empty.db");
    {
        Db db;
        ASSERT_TRUE(open_database(db, path).ok);
        db.execute("DELETE FROM developments");
    }
    Db db;
    ASSERT_TRUE(open_database(db, path).ok);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developments"), 1);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM sequences"), 0);
}

TEST(Schema, LegacyFileIsRefusedAndLeftByteIdentical) {
    TempDir dir;
    std::string path = dir.file("legacy.db");
    {
        Db raw;
        test::write_file(path, "");
        ASSERT_TRUE(raw.open_raw(path));
        raw.execute("CREATE TABLE developments (id INTEGER PRIMARY KEY, name TEXT)");
        raw.execute("CREATE TABLE steps (id INTEGER PRIMARY KEY, development_id INTEGER, "
                    "position INTEGER, label TEXT, duration_sec INTEGER)");
        raw.execute("INSERT INTO steps (label, duration_sec) VALUES ('Révélateur', 300)");
    }
    // The bytes are taken after the raw connection has gone and before open_database touches the
    // file, so any write made while recognising the old layout would show, even one that leaves
    // the tables alike.
    std::string before = test::read_file(path);
    Db db;
    OpenResult r = open_database(db, path);
    EXPECT_FALSE(r.ok);
    // older_file separates a database with a layout too old to upgrade from a file that is no
    // database at all; the junk file in the next test is refused with this flag false.
    EXPECT_TRUE(r.older_file);
    EXPECT_FALSE(db.is_open());
    EXPECT_EQ(test::read_file(path), before);
}

TEST(Schema, NotADatabaseIsRefusedAndUntouched) {
    TempDir dir;
    std::string path = dir.file("random.db");
    std::string junk;
    // The formula gives the same bytes on every run. The first is 13, while a SQLite file starts
    // with the letter S of its format header, so the file cannot pass as a database. The largest
    // product, 4999 * 7919, fits easily in an int.
    for (int i = 0; i < 5000; ++i)
        junk += static_cast<char>((i * 7919 + 13) % 256);
    test::write_file(path, junk);
    Db db;
    OpenResult r = open_database(db, path);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.older_file);
    EXPECT_EQ(test::read_file(path), junk);
}

TEST(Schema, MissingFolderFailsWithoutCreatingIt) {
    TempDir dir;
    Db db;
    EXPECT_FALSE(open_database(db, dir.file("missing/sub/base.db")).ok);
    // Two folder levels are missing from the path. Looking for the outer one is enough, since the
    // inner one cannot exist without it.
    EXPECT_FALSE(g_file_test(dir.file("missing").c_str(), G_FILE_TEST_EXISTS));
}

TEST(Schema, EmptyFileIsTreatedAsNew) {
    TempDir dir;
    std::string path = dir.file("empty.db");
    // A file of zero bytes is a valid empty database to SQLite, so it must take the path of a new
    // file and receive the tables and the sample, not be refused like the junk above.
    test::write_file(path, "");
    Db db;
    ASSERT_TRUE(open_database(db, path).ok);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developments"), 1);
}

TEST(Schema, CoeffUserMarksDevelopersThatDifferFromTheEarlierDefaults) {
    TempDir dir;
    std::string path = dir.file("coeff.db");
    ASSERT_TRUE(test::write_earlier_coefficients_file(path));
    Db db;
    ASSERT_TRUE(open_database(db, path).ok);
    // The query has no ORDER BY, so the names go into a set and the comparison does not depend on
    // row order. Six names are marked; the file holds eight developers, so the other two must stay
    // unmarked.
    std::set<std::string> marked;
    Stmt s(db, "SELECT name FROM developers WHERE coeff_user = 1");
    while (s.step())
        marked.insert(s.text(0));
    EXPECT_EQ(marked,
              (std::set<std::string>{"temp", "rotary", "push", "pull", "dilution", "current"}));
    // The columns added now carry the current defaults.
    EXPECT_EQ(db.query_int("SELECT auto_corr FROM developers WHERE name = 'earlier'"), 1);
}

// The coefficient columns an earlier version made itself kept that time's
// defaults: a developer the times import adds to such a file gets today's,
// as in a new file, and nothing the file held is lost on the way.
TEST(Schema, EarlierCoefficientDefaultsBecomeTodaysWithEveryRowKept) {
    TempDir dir;
    const std::string path = dir.file("coeff.db");
    ASSERT_TRUE(test::write_earlier_coefficients_file(path));
    // The lambda limits the life of the raw connection, which is gone before open_database starts
    // its upgrade. It checks with EXPECT because an ASSERT returns without a value, which does not
    // compile in a lambda that returns a string.
    const std::string before_rows = [&] {
        Db raw;
        EXPECT_TRUE(raw.open_raw(path));
        return raw.query_text("SELECT group_concat(id || ':' || name || ':' || temp_coeff_pct || "
                              "':' || dilution_exponent, ' ') FROM developers");
    }();
    Db db;
    ASSERT_TRUE(open_database(db, path).ok);
    EXPECT_EQ(db.query_text("SELECT group_concat(id || ':' || name || ':' || temp_coeff_pct || "
                            "':' || dilution_exponent, ' ') FROM developers"),
              before_rows);
    // Published lines refer to developers with a cascading delete. Dropping the old table with
    // foreign keys enforced would delete them along with their developers, so both lines still
    // being there shows that the table was exchanged with enforcement off.
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM dev_times"), 2);
    EXPECT_EQ(db.query_int("PRAGMA foreign_keys"), 1);

    ASSERT_TRUE(db.execute("INSERT INTO developers (name) VALUES ('Nouveau')"));
    Stmt s(db, "SELECT id, temp_coeff_pct, rotary_reduction, push_factor, pull_factor, "
               "dilution_exponent FROM developers WHERE name = 'Nouveau'");
    ASSERT_TRUE(s.step());
    // SQLite keeps the AUTOINCREMENT counter in sqlite_sequence, apart from the table itself, so
    // making the table again has to carry the counter over as well as the rows. Eight developers
    // are left in the file, yet the next id must be 10.
    EXPECT_EQ(s.int64(0), 10) << "the id of the deleted developer is not given again";
    // ALTER TABLE in SQLite cannot change the default of an existing column, so these values can
    // only come from a table made again. For temp_coeff_pct the file started with 8.8, as the next
    // test shows, and a new row now gets 7.0.
    EXPECT_DOUBLE_EQ(s.real(1), 7.0);
    EXPECT_DOUBLE_EQ(s.real(2), 0.85);
    EXPECT_DOUBLE_EQ(s.real(3), 1.23);
    EXPECT_DOUBLE_EQ(s.real(4), 0.8);
    EXPECT_DOUBLE_EQ(s.real(5), 0.76);
    // The cascade still works on the table made again.
    ASSERT_TRUE(db.execute("DELETE FROM developers WHERE name = 'earlier'"));
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM dev_times"), 1);
    EXPECT_EQ(db.query_text("PRAGMA foreign_key_check"), "");
}

// Rather than lose a column or a row, the developers table stays as it was.
TEST(Schema, ADevelopersTableThatCannotBeMadeAgainWithoutLossKeepsItsDefaults) {
    // The statements in changes run on the earlier file before it is opened for upgrade. The
    // developers field is the row count expected afterwards: 8 as the file was written, or 9 when
    // the changes add one.
    struct Case {
        const char* what;
        std::vector<std::string> changes;
        std::int64_t developers;
    };
    // Each case would lose something in a copy to today's table. The first has a maker column with
    // no place there. In the second, 'earlier' and 'EARLIER' coexist under a plain UNIQUE, but
    // today's name column ignores case and would refuse one of them.
    const Case cases[] = {
        {"a column of its own",
         {"ALTER TABLE developers ADD COLUMN maker TEXT", "UPDATE developers SET maker = 'Ilford'"},
         8},
        {"names equal but for their case, without NOCASE",
         {// The published lines go on referring to "developers".
          "PRAGMA legacy_alter_table = ON", "ALTER TABLE developers RENAME TO old_developers",
          "CREATE TABLE developers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL "
          "UNIQUE, temp_coeff_pct REAL NOT NULL DEFAULT 8.8, rotary_reduction REAL NOT NULL "
          "DEFAULT 0.85, push_factor REAL NOT NULL DEFAULT 1.25, pull_factor REAL NOT NULL "
          "DEFAULT 0.85, dilution_exponent REAL NOT NULL DEFAULT 0.5)",
          "INSERT INTO developers SELECT * FROM old_developers", "DROP TABLE old_developers",
          "INSERT INTO developers (name) VALUES ('EARLIER')"},
         9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("own.db");
        ASSERT_TRUE(test::write_earlier_coefficients_file(path));
        {
            Db raw;
            ASSERT_TRUE(raw.open_raw(path));
            for (const auto& sql : c.changes)
                ASSERT_TRUE(raw.execute(sql)) << sql;
        }
        Db db;
        ASSERT_TRUE(open_database(db, path).ok);
        // The version reaches kSchemaVersion although the defaults were left alone. Declining to
        // remake the table therefore counts as a finished step, not a failure, and the file opens
        // normally.
        EXPECT_EQ(db.query_int("PRAGMA user_version"), kSchemaVersion);
        EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developers"), c.developers);
        // dflt_value is the text of the default expression in the table definition, so it is
        // compared as the string "8.8" and tells directly whether the old definition is still in
        // place.
        EXPECT_EQ(db.query_text("SELECT dflt_value FROM pragma_table_info('developers') WHERE "
                                "name = 'temp_coeff_pct'"),
                  "8.8");
        EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM sqlite_master WHERE name = "
                               "'developers_renewed'"),
                  0);
        EXPECT_EQ(db.query_int("PRAGMA foreign_keys"), 1);
        EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM dev_times"), 2);
        EXPECT_EQ(db.query_text("PRAGMA foreign_key_check"), "");
    }
}

// Making the table again runs with the foreign keys off: a failure anywhere
// must neither lose a published line nor leave the connection without them.
TEST(Schema, RenewingTheCoefficientDefaultsFailingAtAnyStatementLosesNothing) {
    TempDir dir;
    std::string upgraded;
    {
        ASSERT_TRUE(test::write_earlier_coefficients_file(dir.file("reference.db")));
        Db db;
        ASSERT_TRUE(open_database(db, dir.file("reference.db")).ok);
        upgraded = dump(db);
    }
    test::FailingStatements inject;
    int n = 1;
    // Each turn builds a fresh file, makes statement n of the opening fail, checks what is left
    // and then opens again without a failure. The loop ends at the first n that is never reached,
    // by which point each earlier statement has failed once. The limit of 400 only stops a run
    // that would not end.
    for (; n < 400; ++n) {
        SCOPED_TRACE("statement " + std::to_string(n));
        const std::string path = dir.file("coeff" + std::to_string(n) + ".db");
        ASSERT_TRUE(test::write_earlier_coefficients_file(path));
        // Arming comes after the file has been written, so only the statements of open_database
        // are counted. Disarming follows directly after, otherwise the checks below could use up
        // the count and fail themselves.
        inject.arm(n);
        Db db;
        OpenResult r = open_database(db, path);
        inject.disarm();
        if (!inject.fired()) {
            EXPECT_TRUE(r.ok);
            break;
        }
        SCOPED_TRACE(inject.what());
        ASSERT_FALSE(r.ok);
        EXPECT_FALSE(db.is_open());
        {
            // open_raw shows the file as the failed attempt left it, where open_database would
            // first carry on with the upgrade. The block closes this connection before the retry.
            Db raw;
            ASSERT_TRUE(raw.open_raw(path));
            EXPECT_EQ(raw.query_int("SELECT COUNT(*) FROM developers"), 8);
            EXPECT_EQ(raw.query_int("SELECT COUNT(*) FROM dev_times"), 2);
            EXPECT_EQ(raw.query_int("SELECT COUNT(*) FROM sqlite_master WHERE name = "
                                    "'developers_renewed'"),
                      0);
        }
        Db again;
        ASSERT_TRUE(open_database(again, path).ok);
        // Comparing with the dump of an undisturbed upgrade covers rows and table definitions
        // together, so a retry that succeeds but ends in a different schema is also caught.
        EXPECT_EQ(dump(again), upgraded);
    }
    // An injector that never fired would leave the loop at n = 1 with nothing tested. This bound
    // proves that at least twenty failures were really tried.
    EXPECT_GT(n, 20);
}

// A file of the version before sources: dev_times without source and mark.
TEST(Schema, UpgradeGivesEveryLineAnEmptySourceAndChangesNothingElse) {
    TempDir dir;
    const std::string path = dir.file("before-sources.db");
    // Unlike dump(), this takes the column list from the caller, so a table can be read after the
    // upgrade through just the columns it had before. Ordering by rowid also reveals rows that
    // were renumbered.
    auto rows_of = [](Db& db, const std::string& table, const std::string& columns) {
        std::string out;
        Stmt s(db, "SELECT " + columns + " FROM " + quote_identifier(table) + " ORDER BY rowid");
        while (s.step()) {
            for (int i = 0; i < s.column_count(); ++i)
                out += s.text(i) + "|";
            out += "\n";
        }
        return out;
    };
    std::string before;
    {
        Db db;
        ASSERT_TRUE(open_database(db, path).ok);
        ASSERT_TRUE(db.execute("ALTER TABLE dev_times DROP COLUMN user_modified"));
        ASSERT_TRUE(db.execute("ALTER TABLE dev_times DROP COLUMN source"));
        // The file was made by the current code and carries the current version. Setting it to 0
        // makes the upgrade run again, so the steps also have to cope with tables and columns that
        // are already there.
        ASSERT_TRUE(db.execute("PRAGMA user_version = 0")); // made before the numbered steps
        db.execute("INSERT INTO developers (name) VALUES ('Kodak D-76'), ('Rodinal')");
        db.execute("INSERT INTO films (name) VALUES ('Tri-X 400'), ('HP5 Plus')");
        // Films and developers were empty, so the inserted rows have ids 1 and 2 in the order
        // written. The second line therefore joins film 2 with developer 2, and the sample
        // scenario is then linked to it, so a lost or renumbered line would show.
        db.execute("INSERT INTO dev_times (film_id, developer_id, dilution, iso, temperature_c, "
                   "duration_sec) VALUES (1, 1, 'stock', '400', 20, 405), "
                   "(2, 2, '1+25', '400', 20.5, 540)");
        db.execute("UPDATE developments SET dev_time_id = 2");
        for (const char* t : kTableNames)
            before += rows_of(db, t, "*");
    }
    Db db;
    ASSERT_TRUE(open_database(db, path).ok);
    EXPECT_EQ(columns(db, "dev_times"),
              (std::vector<std::string>{"id", "film_id", "developer_id", "dilution", "iso",
                                        "temperature_c", "duration_sec", "source_file",
                                        "imported_on", "source", "user_modified"}));
    std::string after;
    for (const char* t : kTableNames)
        after += rows_of(db, t,
                         std::string(t) == "dev_times"
                             ? "id, film_id, developer_id, dilution, iso, temperature_c, "
                               "duration_sec, source_file, imported_on"
                             : "*");
    EXPECT_EQ(after, before);
    // Each value is followed by a bar and each row by a newline. An empty source and a mark of 0
    // therefore give "|0|" and a newline, once for each of the two lines.
    EXPECT_EQ(rows_of(db, "dev_times", "source, user_modified"), "|0|\n|0|\n");
}

TEST(Schema, UpgradeClassifiesStepsAndLinksSequenceTails) {
    TempDir dir;
    std::string path = dir.file("old.db");
    ASSERT_TRUE(write_pre_sequence_file(path));
    Db db;
    ASSERT_TRUE(open_database(db, path).ok);

    // The tail became a link; only the own steps stay.
    EXPECT_EQ(db.query_int("SELECT COALESCE(sequence_id, 0) FROM developments WHERE id = 1"), 2);
    auto own = db.query_int("SELECT COUNT(*) FROM steps WHERE development_id = 1");
    EXPECT_EQ(own, 3);
    EXPECT_EQ(db.query_int("SELECT kind FROM steps WHERE development_id = 1 AND position = 1"), 1);
    EXPECT_EQ(db.query_int("SELECT kind FROM steps WHERE development_id = 1 AND position = 2"), 2);
    EXPECT_EQ(db.query_int("SELECT kind FROM steps WHERE development_id = 1 AND position = 3"), 0);
    // What the timer runs is unchanged.
    auto steps = read_scenario_steps(db, 1);
    // Six is the three steps the scenario still owns plus the three that read_scenario_steps
    // appends from the linked sequence. The user sees the same list as before the tail was moved.
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[5].Label, "Rinçage");

    // A scenario made of exactly the sequence's steps is left alone.
    EXPECT_EQ(db.query_int("SELECT COALESCE(sequence_id, 0) FROM developments WHERE id = 2"), 0);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM steps WHERE development_id = 2"), 3);
    // A different fixer time is no match.
    EXPECT_EQ(db.query_int("SELECT COALESCE(sequence_id, 0) FROM developments WHERE id = 3"), 0);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM steps WHERE development_id = 3"), 4);
    EXPECT_EQ(db.query_int("SELECT kind FROM steps WHERE development_id = 3 AND position = 1"), 2);
}

TEST(Schema, UpgradeCountsStockFilmsFromTheFilmsAndMarksProcessSequences) {
    TempDir dir;
    std::string path = dir.file("before.db");
    {
        Db db;
        ASSERT_TRUE(open_database(db, path).ok);
        db.execute("UPDATE developments SET memo_films = 5");
        const char* firsts[] = {"Révélateur C-41", "Premier révélateur", "Color developer",
                                "Bain d'arrêt"};
        // The four sequences differ only in the label of their first step and in the name built
        // from it, so the names found later tell which labels were recognised. The stop bath is
        // the counterexample and must stay unmarked.
        for (const char* label : firsts) {
            db.execute("INSERT INTO sequences (name) VALUES (?)", {std::string("S") + label});
            const std::int64_t id = db.last_insert_id();
            // Each plain question mark takes the next value in the list, so the sequence id is
            // bound twice, once for each row. It was saved beforehand because last_insert_id
            // changes with the next insert.
            db.execute("INSERT INTO sequence_steps (sequence_id, position, label, duration_sec) "
                       "VALUES (?, 1, ?, 60), (?, 2, 'Fixateur', 60)",
                       {id, label, id});
        }
        // A file of the previous version: without the three columns.
        ASSERT_TRUE(db.execute("ALTER TABLE developments DROP COLUMN memo_stock_films"));
        ASSERT_TRUE(db.execute("ALTER TABLE sequences DROP COLUMN proc_kind"));
        ASSERT_TRUE(db.execute("ALTER TABLE run_state DROP COLUMN owner"));
        ASSERT_TRUE(db.execute("PRAGMA user_version = 0")); // made before the numbered steps
    }
    Db db;
    ASSERT_TRUE(open_database(db, path).ok);
    // The stock notice goes on counting as it did until "Révélateur neuf".
    EXPECT_EQ(db.query_int("SELECT memo_stock_films FROM developments"), 5);
    std::set<std::string> process;
    Stmt s(db, "SELECT name FROM sequences WHERE proc_kind = 1");
    while (s.step())
        process.insert(s.text(0));
    EXPECT_EQ(process, (std::set<std::string>{"SRévélateur C-41", "SPremier révélateur",
                                              "SColor developer"}));
    EXPECT_TRUE(db.column_exists("run_state", "owner"));
}

std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> out;
    // A folder that does not exist gives a null GDir and so an empty list. GLib leaves out "." and
    // ".." but does return hidden names, which the checks for temporary files depend on. The names
    // come in no fixed order, hence the sort.
    if (GDir* d = g_dir_open(folder.c_str(), 0, nullptr)) {
        while (const char* n = g_dir_read_name(d))
            out.emplace_back(n);
        g_dir_close(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Schema, StepsAreNumberedAndAnOlderFileIsCopiedBeforeTheFirstOne) {
    TempDir dir;
    {
        // A new file has nothing to keep.
        Db db;
        ASSERT_TRUE(open_database(db, dir.file("new.db")).ok);
        EXPECT_EQ(db.query_int("PRAGMA user_version"), kSchemaVersion);
        EXPECT_FALSE(g_file_test(dir.file("backups").c_str(), G_FILE_TEST_EXISTS));
    }
    const std::string path = dir.file("old.db");
    ASSERT_TRUE(write_pre_sequence_file(path));
    const std::string before = test::read_file(path);
    // The first pass upgrades the file and makes the copy. The second finds it at the current
    // version and must not add another one, which is why a single copy is expected below.
    for (int open = 0; open < 2; ++open) {
        Db db;
        ASSERT_TRUE(open_database(db, path).ok);
        EXPECT_EQ(db.query_int("PRAGMA user_version"), kSchemaVersion);
    }
    // One copy, the bytes of the older file, under a name that says what it is.
    const auto copies = files_in(dir.file("backups"));
    ASSERT_EQ(copies.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the name begins with this prefix.
    EXPECT_EQ(copies[0].rfind("old_avant_mise_a_jour_", 0), 0u) << copies[0];
    EXPECT_EQ(copies[0].substr(copies[0].size() - 3), ".db");
    EXPECT_EQ(test::read_file(dir.file("backups/" + copies[0])), before);
}

TEST(Schema, AnUpgradeFailingAtAnyStatementIsFinishedByTheNextOpen) {
    TempDir dir;
    // What a complete upgrade gives, to compare with.
    std::string upgraded;
    std::int64_t upgraded_steps = 0; // the step-kind step moves the tails to sequences
    {
        ASSERT_TRUE(write_pre_sequence_file(dir.file("reference.db")));
        Db db;
        ASSERT_TRUE(open_database(db, dir.file("reference.db")).ok);
        upgraded = dump(db);
        // The older file has 13 steps: 6, 3 and 4 in its three scenarios. The upgrade replaces the
        // tail of the first by a link, which leaves 3 + 3 + 4 = 10.
        upgraded_steps = db.query_int("SELECT COUNT(*) FROM steps");
    }
    // Every attempt starts from the same bytes: written once, copied after.
    ASSERT_TRUE(write_pre_sequence_file(dir.file("template.db")));
    const std::string old_file = test::read_file(dir.file("template.db"));
    test::FailingStatements inject;
    int n = 1;
    for (; n < 400; ++n) {
        SCOPED_TRACE("statement " + std::to_string(n));
        const std::string stem = "old" + std::to_string(n);
        const std::string path = dir.file(stem + ".db");
        test::write_file(path, old_file);
        const std::string& original = old_file;
        inject.arm(n);
        Db db;
        OpenResult r = open_database(db, path);
        inject.disarm();
        if (!inject.fired()) {
            EXPECT_TRUE(r.ok);
            break;
        }
        SCOPED_TRACE(inject.what());
        ASSERT_FALSE(r.ok);
        // older_file is reserved for layouts that are refused outright. A failed upgrade can be
        // tried again, so it reports a reason and leaves that flag false.
        EXPECT_FALSE(r.older_file);
        EXPECT_FALSE(r.reason.empty());
        EXPECT_FALSE(db.is_open());
        {
            // Each step is whole: the kind column, added by the step-kind
            // step, is there exactly when the file is marked as having had it.
            Db raw;
            ASSERT_TRUE(raw.open_raw(path));
            const auto version = raw.query_int("PRAGMA user_version");
            // Only turning the foreign keys back on after a step that needs
            // them off can fail once every step is done.
            if (inject.what().find("foreign_keys ON") == std::string::npos) {
                EXPECT_LT(version, kSchemaVersion);
            }
            // The fourth step adds the kind column and moves the tails. Column, step count and
            // version must therefore change together: below version 4 there are still 13 steps and
            // no kind, from 4 on both changes are there.
            EXPECT_EQ(raw.column_exists("steps", "kind"), version >= 4);
            EXPECT_EQ(raw.query_int("SELECT COUNT(*) FROM steps"),
                      version >= 4 ? upgraded_steps : 13);
            // A failure inside the first step rolls back to version 0 and the file counts as
            // unchanged. Once one step has been committed, the caller must be told that the file
            // differs from what the user had.
            EXPECT_EQ(r.file_changed, version > 0);
        }
        Db again;
        ASSERT_TRUE(open_database(again, path).ok);
        EXPECT_EQ(dump(again), upgraded);
        // The retry kept the copy of the file as it was before the first
        // try, and left nothing hidden behind.
        std::vector<std::string> copies, hidden;
        // All attempts share one backups folder, so names are filtered by stem. The underscore
        // after the stem keeps the copies of old10 out of the list for old1.
        for (const auto& name : files_in(dir.file("backups"))) {
            if (name.rfind(stem + "_avant_mise_a_jour_", 0) == 0) copies.push_back(name);
            if (name.rfind("." + stem, 0) == 0) hidden.push_back(name);
        }
        // The number of copies is fixed only when a step had been committed before the failure:
        // the retry must then keep the first copy and not add one of a half-upgraded file. In the
        // other cases the count is left open, but each copy must still hold the original bytes.
        if (r.file_changed) {
            ASSERT_EQ(copies.size(), 1u);
        }
        for (const auto& c : copies)
            EXPECT_EQ(test::read_file(dir.file("backups/" + c)), original) << c;
        // GoogleTest evaluates the streamed message only when the check fails, so front() is not
        // called on an empty vector.
        EXPECT_TRUE(hidden.empty()) << hidden.front();
    }
    EXPECT_GT(n, 20);
}

// Counted in SQLite's steps, not timed: a statement that reads every step
// for each scenario makes the upgrade quadratic, which users with years of
// scenarios would wait for at a start.
TEST(Schema, UpgradeWorkGrowsLinearlyWithTheScenarios) {
    TempDir dir;
    test::StatementWork work;
    auto upgrade_steps = [&](int scenarios) -> std::int64_t {
        const std::string path = dir.file("old" + std::to_string(scenarios) + ".db");
        EXPECT_TRUE(write_pre_sequence_file(path, scenarios));
        // Counting starts after the file has been written, so building the scenarios is not
        // included. The closing count query is, but it too grows no faster than the number of
        // scenarios.
        work.start();
        Db db;
        EXPECT_TRUE(open_database(db, path).ok);
        // The file already has one scenario whose tail matches sequence 2, the one with id 1 in
        // the test of sequence tails, hence one more than the number asked for. It also proves
        // that the measured upgrade really did the linking.
        EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developments WHERE sequence_id = 2"),
                  scenarios + 1);
        return work.steps();
    };
    const std::int64_t small = upgrade_steps(400);
    const std::int64_t large = upgrade_steps(1600);
    // Four times the scenarios should cost about four times the steps, while quadratic work would
    // come close to sixteen times. The limit of 4.8 leaves a fifth for slower-growing extras. The
    // casts matter: an integer division would cut 4.9 down to 4 and pass.
    EXPECT_LT(static_cast<double>(large) / static_cast<double>(small), 4.8)
        << small << " steps for 400 scenarios, " << large << " for 1600";
}

TEST(Schema, CascadesAndConstraints) {
    TempDir dir;
    Db db;
    ASSERT_TRUE(open_database(db, dir.file("c.db")).ok);
    ASSERT_TRUE(db.execute("INSERT INTO developers (name) VALUES ('Rodinal')"));
    EXPECT_FALSE(db.execute("INSERT INTO developers (name) VALUES ('RODINAL')"));
    ASSERT_TRUE(db.execute("INSERT INTO films (name) VALUES ('HP5')"));
    EXPECT_FALSE(db.execute("INSERT INTO films (name) VALUES ('hp5')"));
    // Film 1 and developer 1 exist by now, so a missing parent is not the cause: the duration of 0
    // is what gets this line refused.
    EXPECT_FALSE(db.execute("INSERT INTO dev_times (film_id, developer_id, temperature_c, "
                            "duration_sec) VALUES (1, 1, 20, 0)"));
    ASSERT_TRUE(db.execute("INSERT INTO dev_times (film_id, developer_id, dilution, iso, "
                           "temperature_c, duration_sec) VALUES (1, 1, '1+50', '400', 20, 660)"));
    std::int64_t line = db.last_insert_id();
    std::int64_t sample = db.query_int("SELECT id FROM developments");
    ASSERT_TRUE(db.execute("UPDATE developments SET dev_time_id = ? WHERE id = ?", {line, sample}));
    // Names of scenarios and sequences may differ only by case.
    EXPECT_TRUE(
        db.execute("INSERT INTO developments (name) VALUES ('développement n&b (exemple)')"));
    EXPECT_TRUE(db.execute("INSERT INTO sequences (name) VALUES ('Fix')"));
    EXPECT_TRUE(db.execute("INSERT INTO sequences (name) VALUES ('fix')"));
    EXPECT_FALSE(db.execute("INSERT INTO steps (development_id, label, duration_sec) VALUES (?, "
                            "'x', 0)",
                            {sample}));

    // Deleting the developer deletes its lines and unlinks the scenario.
    ASSERT_TRUE(db.execute("DELETE FROM developers WHERE name = 'Rodinal'"));
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM dev_times"), 0);
    ScenarioRecord rec;
    ASSERT_TRUE(read_scenario(db, sample, rec));
    // The link is set to NULL in the table and read back as 0, the value that means no published
    // line. The scenario itself and its four steps stay.
    EXPECT_EQ(rec.dev_time_id, 0);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM steps WHERE development_id = ?", {sample}), 4);

    // The saved running state is a singleton and goes with its scenario.
    ASSERT_TRUE(db.execute("INSERT INTO run_state (id, development_id) VALUES (1, ?)", {sample}));
    // The scenario id is the same valid one as in the row before, so the refusal concerns the
    // second row and not its reference.
    EXPECT_FALSE(db.execute("INSERT INTO run_state (id, development_id) VALUES (2, ?)", {sample}));
    ASSERT_TRUE(db.execute("INSERT INTO run_steps (position, remaining_sec) VALUES (0, 10)"));
    ASSERT_TRUE(db.execute("DELETE FROM developments WHERE id = ?", {sample}));
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM steps WHERE development_id = ?", {sample}), 0);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM run_state"), 0);
    // The row in run_steps is not tied to the scenario or to run_state by a cascade, so it
    // outlives both. Code that drops a saved run has to clear this table itself.
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM run_steps"), 1);
}

TEST(Schema, DeletingASequenceUnlinksItsScenarios) {
    TempDir dir;
    Db db;
    ASSERT_TRUE(open_database(db, dir.file("s.db")).ok);
    write_sample_sequences(db);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM sequences"), 3);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM sequence_steps"), 12);
    std::int64_t sample = db.query_int("SELECT id FROM developments");
    db.execute("UPDATE developments SET sequence_id = 1 WHERE id = ?", {sample});
    ScenarioRecord rec;
    ASSERT_TRUE(read_scenario(db, sample, rec));
    // 1320 seconds are the sample's own four steps and 930 are those of sequence 1. The list read
    // next has 7 entries for the same reason: 4 of its own and 3 from the sequence.
    EXPECT_EQ(rec.total_sec, 1320 + 930);
    EXPECT_EQ(read_scenario_steps(db, sample).size(), 7u);
    ASSERT_TRUE(db.execute("DELETE FROM sequences WHERE id = 1"));
    ASSERT_TRUE(read_scenario(db, sample, rec));
    EXPECT_EQ(rec.sequence_id, 0);
    EXPECT_EQ(read_scenario_steps(db, sample).size(), 4u);
    // Written only into an empty pool.
    write_sample_sequences(db);
    // Two sequences are left after the deletion, so the pool is not empty and the second call adds
    // nothing. The one the user deleted does not come back.
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM sequences"), 2);
}

TEST(Access, QuoteIdentifierAndExecuteCount) {
    EXPECT_EQ(quote_identifier("steps"), "\"steps\"");
    // A double quote inside a name is doubled and the whole is wrapped in quotes, so a"b c becomes
    // "a""b c" and SQLite reads it as one identifier despite the space.
    EXPECT_EQ(quote_identifier("a\"b c"), "\"a\"\"b c\"");
    TempDir dir;
    Db db;
    ASSERT_TRUE(open_database(db, dir.file("q.db")).ok);
    // SQLite counts the rows an UPDATE matches, even when the new value equals the old one, so all
    // four sample steps are counted.
    EXPECT_EQ(db.execute_count("UPDATE steps SET label = label"), 4);
    // A statement that fails also returns 0, the same as one that matches no row. Only last_error
    // tells the two apart, and query_int below likewise gives 0 for a query that cannot run.
    EXPECT_EQ(db.execute_count("UPDATE nowhere SET x = 1"), 0);
    EXPECT_NE(db.last_error().find("nowhere"), std::string::npos);
    EXPECT_TRUE(db.column_exists("steps", "kind"));
    EXPECT_FALSE(db.column_exists("steps", "nope"));
    EXPECT_EQ(db.query_int("SELECT nothing FROM nowhere"), 0);
    {
        // The Transaction goes out of scope without a commit, and its end undoes the DELETE. It
        // must also leave the connection outside a transaction, or later writes would wait for a
        // commit that never comes.
        Transaction t(db);
        db.execute("DELETE FROM steps");
    } // rolled back
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM steps"), 4);
    EXPECT_FALSE(db.in_transaction());
}

// Older files stored the local calendar time read as if it were UTC. Their
// instants become UTC once, with the machine's zone, summer and winter
// alike; "never" stays 0, and the local reading of the result is the time
// the user saw.
TEST(Schema, LocalInstantsOfAnOlderFileBecomeUtc) {
    test::ScopedTimeZone paris("Europe/Paris");
    TempDir dir;
    const std::string path = dir.file("old.db");
    // The step is found by its title, so adding steps before it does not break the test. The
    // database is then built up to the step just before it, which gives tables that still hold
    // local times.
    const int step = schema_step_number("UTC instants, boot clock, replayed journals");
    ASSERT_GT(step, 1);
    constexpr std::int64_t winter_local = 1710512730; // 2024-03-15 14:25:30 read as UTC
    constexpr std::int64_t summer_local = 1720000000; // 2024-07-03 09:46:40 read as UTC
    {
        test::write_file(path, "");
        Db db;
        ASSERT_TRUE(db.open_raw(path));
        ASSERT_EQ(run_schema_steps(db, step - 1), 0);
        ASSERT_TRUE(db.execute("INSERT INTO developments (id, name, memo_last_date) VALUES "
                               "(1, 'Hiver', ?), (2, 'Jamais', 0)",
                               {winter_local}));
        ASSERT_TRUE(db.execute("INSERT INTO run_log (finished_at, step_label) VALUES (?, 'a'), "
                               "(?, 'b')",
                               {winter_local, summer_local}));
        ASSERT_TRUE(db.execute("INSERT INTO run_state (id, development_id, end_epoch, saved_at) "
                               "VALUES (1, 1, ?, ?)",
                               {summer_local + 60, summer_local}));
        ASSERT_TRUE(db.execute("INSERT INTO csv_imports (file_name, fingerprint, imported_at) "
                               "VALUES ('a.csv', 'x', ?)",
                               {summer_local}));
    }
    Db db;
    ASSERT_TRUE(open_database(db, path).ok);
    // Paris is one hour ahead of UTC on 15 March and two on 3 July, so 14:25:30 becomes 13:25:30
    // and 09:46:40 becomes 07:46:40. Applying a single offset to both dates would put one of them
    // out by an hour.
    const std::int64_t winter = winter_local - 3600, summer = summer_local - 7200;
    EXPECT_EQ(db.query_int("SELECT memo_last_date FROM developments WHERE id = 1"), winter);
    // Zero means never. Converted like a real instant it would become -3600 and turn up as a date
    // around the start of 1970.
    EXPECT_EQ(db.query_int("SELECT memo_last_date FROM developments WHERE id = 2"), 0);
    EXPECT_EQ(db.query_int("SELECT finished_at FROM run_log WHERE step_label = 'a'"), winter);
    EXPECT_EQ(db.query_int("SELECT finished_at FROM run_log WHERE step_label = 'b'"), summer);
    EXPECT_EQ(db.query_int("SELECT end_epoch FROM run_state"), summer + 60);
    EXPECT_EQ(db.query_int("SELECT saved_at FROM run_state"), summer);
    EXPECT_EQ(db.query_int("SELECT imported_at FROM csv_imports"), summer);
    const WallParts p = wall_parts(winter);
    EXPECT_EQ((std::vector<int>{p.year, p.month, p.day, p.hour, p.minute, p.second}),
              (std::vector<int>{2024, 3, 15, 14, 25, 30}));
    // Opened again, nothing moves a second time.
    db.close();
    // The conversion cannot recognise its own result: a second run would take another two hours
    // off the summer time. Only the version stored in the file prevents that, so it must be
    // recorded together with the converted values.
    ASSERT_TRUE(open_database(db, path).ok);
    EXPECT_EQ(db.query_int("SELECT finished_at FROM run_log WHERE step_label = 'b'"), summer);
}

// A commit survives a power cut: the rollback journal (backups are plain
// copies of the file) and, once the journal is deleted, its folder flushed.
TEST(Schema, CommitsAreDurable) {
    TempDir dir;
    Db db;
    ASSERT_TRUE(open_database(db, dir.file("new.db")).ok);
    // synchronous belongs to the connection and is not stored in the file, so open_database has to
    // set it at each opening.
    EXPECT_EQ(db.query_int("PRAGMA synchronous"), 3) << "EXTRA";
    EXPECT_EQ(db.query_text("PRAGMA journal_mode"), "delete");
}

// A run killed while it copied the file before an upgrade leaves the copy's
// temporary file; the next copy into that folder removes it. One being
// written now by another run (held) is left alone.
TEST(Schema, TheTemporaryFileOfAnAbandonedCopyIsRemoved) {
    TempDir dir;
    const std::string path = dir.file("old.db");
    ASSERT_TRUE(write_pre_sequence_file(path));
    g_mkdir(dir.file("backups").c_str(), 0755);
    // A temporary copy has a leading dot, the name of the copy ending in .db, and six more
    // characters. The third file below has the dot and the six characters but no .db name in
    // between, so the cleanup must not take it for one of its own.
    const std::string abandoned =
        dir.file("backups/.old_avant_mise_a_jour_20240315_142530.db.Ab12Cd");
    const std::string busy = dir.file("backups/.Tempiro_auto_20240315_142530_x.db.Zz99Yy");
    const std::string other = dir.file("backups/.notes.txt.Ab12Cd");
    for (const auto& f : {abandoned, busy, other})
        test::write_file(f, std::string(4096, 'x'));
    // A flock belongs to the open file description, so this lock also blocks an attempt made
    // through another descriptor in the same process. That lets the test play the part of another
    // run. The descriptor has to stay open until open_database has returned, since closing it
    // releases the lock.
    FdOwned held(::open(busy.c_str(), O_RDONLY));
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);

    Db db;
    // Opening the older file makes a copy into backups before the first step, and that copy is
    // what sets off the cleanup. A file already at the current version would make none.
    ASSERT_TRUE(open_database(db, path).ok);
    EXPECT_FALSE(g_file_test(abandoned.c_str(), G_FILE_TEST_EXISTS));
    EXPECT_TRUE(g_file_test(busy.c_str(), G_FILE_TEST_EXISTS));
    EXPECT_TRUE(g_file_test(other.c_str(), G_FILE_TEST_EXISTS)) << "not a copy's";
}
