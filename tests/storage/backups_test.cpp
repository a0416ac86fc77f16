/*
 * Exercises the backup functions against real SQLite files in a temporary folder, with a fixed
 * clock that makes the file names predictable. Three ways of copying are covered: automatic
 * backups, which go to a "backups" folder beside the database and are pruned to twenty, a backup
 * taken before a risky operation, and one asked for by the user. The tests judge the result from
 * outside, by listing folders, comparing bytes and opening the copies as databases. Failures are
 * provoked with a file size cap, locks held by a transaction or a second connection, and paths to
 * files that don't exist.
 */
#include <csignal>
#include <glib.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>

#include "admin/admin_actions.h"
#include "storage/backups.h"
#include "storage/db.h"
#include "support/admin_operation.h"
#include "support/fixtures.h"

namespace tempiro::test {
namespace {

// A folder that can't be opened gives the same empty set as an empty one, so a test that needs the
// folder to exist must check that separately. GLib leaves out "." and "..", but subfolders are
// listed along with files.
std::set<std::string> files_in(const std::string& folder) {
    std::set<std::string> names;
    GDir* d = g_dir_open(folder.c_str(), 0, nullptr);
    if (!d) return names;
    // GLib owns the returned name and may reuse it at the next read, so it is copied into the set
    // at once.
    while (const char* n = g_dir_read_name(d))
        names.insert(n);
    g_dir_close(d);
    return names;
}

bool exists(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

// Caps the size of the files this process may write, so that a copy fails
// half-way as on a full disk.
struct FileSizeLimit {
    rlimit saved{};
    void (*old_handler)(int) = nullptr;
    // Lowers the soft limit and keeps the hard one, since an unprivileged process could not raise
    // a hard limit again in the destructor.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        // By default SIGXFSZ kills the process when a write passes the limit. Ignored, it lets the
        // write fail with an error code that the copy can handle.
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = saved;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    // The limit is lifted before the signal handler comes back. In the other order, a write
    // between the two calls could still end the process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);
    }
};

TEST(BackupNames, StampAndReasonText) {
    // The stamp is in UTC: 1710512730 is 19797 whole days, which lead to 15 March 2024, plus 51930
    // seconds, which are 14:25:30. The same stamp appears in the file names expected by the tests
    // below.
    EXPECT_EQ(backup_stamp(1710512730), "20240315_142530");
    EXPECT_EQ(backup_stamp(0), "19700101_000000");

    // One character is replaced by one "_", so "a/b\\c" becomes "a_b_c". Accented letters and dots
    // are kept, and the fallback text is for an empty reason.
    struct Case {
        const char* reason;
        const char* text;
    } cases[] = {
        {"suppression suite", "suppression_suite"},
        {"/", "_"}, // replaced, not removed: never "sans_nom"
        {"", "sans_nom"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"  bord  ", "__bord__"}, // spaces become "_" before the ends are trimmed
        {"réimportation", "réimportation"},
        {"..", ".."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(backup_reason_text(c.reason), c.text) << c.reason;
}

struct Backups : ServicesFixture {
    std::string backups() const { return dir.file("backups"); }
    RecordingHost status{*this};
    // Refers to the vector inside status, so it must stay declared after it: members are
    // initialised in the order of declaration.
    std::vector<std::string>& statuses = status.statuses;
};

TEST_F(Backups, AutomaticBackupIsAnExactCopyInTheBackupsFolder) {
    std::string path = automatic_backup(db, places.database, clock.wall(), "suppression suite");
    EXPECT_EQ(path, dir.file("backups/Tempiro_auto_20240315_142530_suppression_suite.db"));
    // The copy is made while db is still open on the source, and the two files must still match
    // byte for byte.
    EXPECT_EQ(read_file(path), read_file(places.database));

    // Equal bytes say nothing about whether SQLite accepts the file, so the copy is also opened
    // and a row with accents and an ampersand is read from it.
    Db copy;
    ASSERT_TRUE(copy.open_raw(path));
    EXPECT_EQ(copy.query_text("SELECT name FROM developments"), "Développement N&B (exemple)");
}

TEST_F(Backups, PathsFollowTheDatabaseGivenOnTheCommandLine) {
    g_mkdir(dir.file("ailleurs").c_str(), 0755);
    // The fixture's database is closed first because the same Db object is reopened on the new
    // path.
    db.close();
    places.database = dir.file("ailleurs/test.db");
    ASSERT_TRUE(open_database(db, places.database).ok);

    // Both the folder and the "test" prefix come from the database path, so a database with
    // another name gets its own series of backups.
    EXPECT_EQ(automatic_backup(db, places.database, clock.wall(), "modification suite"),
              dir.file("ailleurs/backups/test_auto_20240315_142530_modification_suite.db"));
    // This call just works out the path. The file is created by backup_before_operation below, and
    // must land at that same path.
    EXPECT_EQ(operation_backup_path(places.database, clock.wall()),
              dir.file("ailleurs/test_backup_20240315_142530.db"));
    EXPECT_TRUE(backup_before_operation(db, dialogs, places.database, clock.wall(), "le nettoyage",
                                        status));
    EXPECT_TRUE(exists(dir.file("ailleurs/test_backup_20240315_142530.db")));
}

TEST_F(Backups, NoDatabaseFileMeansNoBackupAndNoFolder) {
    // Two ways of having no file: no path at all, and a path where nothing exists. Both must give
    // an empty result, not an exception or an empty backup.
    for (std::string path : {std::string(), dir.file("absente.db")}) {
        places.database = path;
        EXPECT_EQ(automatic_backup(db, places.database, clock.wall(), "x"), "") << path;
        EXPECT_FALSE(copy_database_file(db, places.database, dir.file("copie.db"))) << path;
    }
    // The source has to be checked before the folder is created, otherwise a refused backup would
    // leave an empty "backups" folder behind.
    EXPECT_FALSE(exists(backups()));
    EXPECT_FALSE(exists(dir.file("copie.db")));
}

TEST_F(Backups, TheTwentyFirstAutomaticBackupPrunesTheOldest) {
    std::vector<std::string> made;
    for (int i = 0; i < 21; ++i) {
        made.push_back(
            automatic_backup(db, places.database, clock.wall(), "remplacement scenario"));
        ASSERT_FALSE(made.back().empty());
        clock.wall_s += 61; // a new name each time
        // i == 19 is the twentieth backup: the limit is reached but not passed, so nothing may be
        // deleted yet.
        if (i == 19) {
            EXPECT_EQ(files_in(backups()).size(), 20u);
        }
    }
    auto left = files_in(backups());
    EXPECT_EQ(left.size(), 20u);
    // The names run from 14:25:30 to 14:45:50, twenty steps of 61 seconds later. The first is the
    // oldest, and the loop below checks that the other twenty survive.
    EXPECT_FALSE(exists(made.front()));
    for (size_t i = 1; i < made.size(); ++i)
        EXPECT_TRUE(exists(made[i])) << made[i];
}

TEST_F(Backups, TwoBackupsInTheSameSecondMakeOneFile) {
    std::string first = automatic_backup(db, places.database, clock.wall(), "suppression suite");
    // Changes the database between two backups of the same name, so that the row count at the end
    // tells which of them is in the file.
    db.execute("INSERT INTO films (name) VALUES ('HP5')");
    std::string second = automatic_backup(db, places.database, clock.wall(), "suppression suite");
    EXPECT_EQ(first, second);
    EXPECT_EQ(files_in(backups()).size(), 1u);
    Db copy;
    ASSERT_TRUE(copy.open_raw(second));
    EXPECT_EQ(copy.query_int("SELECT COUNT(*) FROM films"), 1); // the second copy replaced it
}

TEST_F(Backups, PruningKeepsOtherDatabasesAndOtherFiles) {
    g_mkdir(backups().c_str(), 0755);
    // Another database sharing the folder, one whose stem starts like ours,
    // and files of other names: none of them is ours to delete.
    std::vector<std::string> foreign;
    // These stamps date from 2020, before the backups made below, so a pruning that matched the
    // names too loosely would delete them first.
    for (int i = 0; i < 25; ++i) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "20200101_0000%02d", i);
        foreign.push_back("Autre_auto_" + std::string(stamp) + "_suppression_suite.db");
        // This name begins with "Tempiro_auto_" but belongs to a database called
        // "Tempiro_auto_essai". Matching the prefix alone is not enough: the stamp must follow it
        // directly.
        foreign.push_back("Tempiro_auto_essai_auto_" + std::string(stamp) + "_x.db");
    }
    // Names that come close to the pattern: no stamp, a reason in place of the stamp, and a full
    // name followed by another extension.
    foreign.insert(foreign.end(), {"notes.txt", "Tempiro_auto_.db", "Tempiro_auto_x.db",
                                   "Tempiro_auto_20200101_000000_x.db.bak"});
    for (const auto& n : foreign)
        write_file(backups() + "/" + n, "autre");

    for (int i = 0; i < 22; ++i) {
        ASSERT_FALSE(
            automatic_backup(db, places.database, clock.wall(), "suppression suite").empty());
        clock.wall_s += 1;
    }
    auto left = files_in(backups());
    for (const auto& n : foreign)
        EXPECT_TRUE(left.count(n)) << n;
    // There are 25 × 2 + 4 = 54 foreign files. Of the 22 backups made here two are pruned, which
    // leaves 54 + 20 = 74 names.
    EXPECT_EQ(left.size(), foreign.size() + 20);
}

TEST_F(Backups, PruningSortsNamesIgnoringCase) {
    g_mkdir(backups().c_str(), 0755);
    const std::string base = backups() + "/Tempiro_auto_20240101_000000_";
    for (const char* reason : {"B", "a", "c"})
        write_file(base + reason + ".db", "x");
    // Keeps two of three files and returns the number deleted. The stamps are equal, so the reason
    // alone decides the order.
    EXPECT_EQ(prune_automatic_backups(backups(), "Tempiro", 2), 1u);
    // In byte order "B" would sort first; ignoring case "a" does.
    EXPECT_FALSE(exists(base + "a.db"));
    EXPECT_TRUE(exists(base + "B.db"));
    EXPECT_TRUE(exists(base + "c.db"));
}

TEST_F(Backups, ACopyFailingHalfWayLeavesNoPartialFileAndKeepsTheOldOne) {
    // Enough rows for the database to be well past the size cap below.
    {
        // One transaction for the 400 rows. With at least 106 bytes of text in each, they take
        // over 42,000 bytes, well past the cap of 8,192.
        Transaction t(db);
        for (int i = 0; i < 400; ++i)
            db.execute("INSERT INTO films (name) VALUES (?)",
                       {"Film " + std::to_string(i) + std::string(100, 'x')});
        ASSERT_TRUE(t.commit());
    }
    ASSERT_GT(read_file(places.database).size(), 32768u);
    const std::string destination = dir.file("garde.db");
    write_file(destination, "bonne sauvegarde");
    // Taken after the destination is written, so the later comparison also reveals a temporary
    // file left beside it.
    const auto before = files_in(dir.path);

    std::string automatic;
    {
        // The cap holds for all files this process writes, so the scope contains nothing but the
        // two copies, and the checks wait until it is lifted.
        FileSizeLimit cap(8192);
        EXPECT_FALSE(copy_database_file(db, places.database, destination));
        automatic = automatic_backup(db, places.database, clock.wall(), "suppression suite");
    }
    // The old backup must survive whole, so the copy can't write straight over the destination: it
    // would have been cut short before the failure was known.
    EXPECT_EQ(read_file(destination), "bonne sauvegarde");
    EXPECT_EQ(automatic, "");
    auto after = files_in(dir.path);
    after.erase("backups"); // the folder is created before the copy is tried
    EXPECT_EQ(after, before);
    EXPECT_TRUE(files_in(backups()).empty());

    // Once the disk has room again the copy replaces the old file whole.
    EXPECT_TRUE(copy_database_file(db, places.database, destination));
    EXPECT_EQ(read_file(destination), read_file(places.database));
    // The one extra name is the "backups" folder. The destination was already counted in before.
    EXPECT_EQ(files_in(dir.path).size(), before.size() + 1);
}

TEST_F(Backups, CopyRefusesToOverwriteTheLiveFile) {
    const std::string content = read_file(places.database);
    // With source and destination the same file, opening the destination for writing could empty
    // the database before it was read. The refusal must therefore come first.
    EXPECT_FALSE(copy_database_file(db, places.database, places.database));
    EXPECT_FALSE(copy_database_file(db, places.database, dir.path + "./Tempiro.db"));
    EXPECT_EQ(read_file(places.database), content);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developments"), 1);
}

TEST_F(Backups, CopyIsRefusedWhileAWriterHoldsTheFile) {
    // Shortens the wait for a lock to 50 ms, so that the refusals below come quickly.
    db.execute("PRAGMA busy_timeout = 50");
    {
        // Our own transaction: the file may already hold its pages.
        Transaction t(db);
        // This row is never committed: the transaction is rolled back when t goes out of scope,
        // and the row must not appear in the copy checked at the end.
        db.execute("INSERT INTO films (name) VALUES ('Tri-X')");
        EXPECT_FALSE(copy_database_file(db, places.database, dir.file("a.db")));
    }
    // Another program in the middle of writing into the file.
    Db other;
    ASSERT_TRUE(other.open_raw(places.database));
    ASSERT_TRUE(other.execute("BEGIN EXCLUSIVE"));
    other.execute("INSERT INTO films (name) VALUES ('Delta')");
    EXPECT_FALSE(copy_database_file(db, places.database, dir.file("b.db")));
    ASSERT_TRUE(other.execute("COMMIT"));

    ASSERT_TRUE(copy_database_file(db, places.database, dir.file("c.db")));
    Db copy;
    ASSERT_TRUE(copy.open_raw(dir.file("c.db")));
    // A single name proves two things: the committed "Delta" was copied, and the abandoned "Tri-X"
    // was not.
    EXPECT_EQ(copy.query_text("SELECT group_concat(name) FROM films"), "Delta");
    EXPECT_FALSE(exists(dir.file("a.db")));
    EXPECT_FALSE(exists(dir.file("b.db")));
    // Whatever locking the copy does on db must be undone afterwards, on the refused attempts as
    // well as on the successful one.
    EXPECT_FALSE(db.in_transaction());
}

TEST_F(Backups, BackupBeforeAnOperation) {
    EXPECT_TRUE(backup_before_operation(db, dialogs, places.database, clock.wall(), "le nettoyage",
                                        status));
    const std::string path = dir.file("Tempiro_backup_20240315_142530.db");
    EXPECT_EQ(read_file(path), read_file(places.database));
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0], "Sauvegarde créée avant le nettoyage : " + path);
    dialogs.verify_all_answered();

    // A failed copy asks; only Yes goes on.
    places.database = dir.file("absente.db");
    // The answer becomes the return value: with Yes the operation goes on without a backup, with
    // No the caller must give it up.
    for (auto [answer, proceed] : {std::pair{Answer::Yes, true}, std::pair{Answer::No, false}}) {
        dialogs.expect("Sauvegarde impossible",
                       "La sauvegarde automatique a échoué.\nContinuer la réinitialisation "
                       "SANS sauvegarde ?",
                       answer, Buttons::YesNo, Icon::Warning);
        EXPECT_EQ(backup_before_operation(db, dialogs, places.database, clock.wall(),
                                          "la réinitialisation", status),
                  proceed);
        dialogs.verify_all_answered();
    }
    // Still the one message from the successful backup: a failed copy adds none, even if the user
    // chooses to continue.
    EXPECT_EQ(statuses.size(), 1u);
}

TEST_F(Backups, ManualBackup) {
    const std::string path = dir.file("Tempiro_backup_20240315_142530.db");
    dialogs.expect("Sauvegarde", "Base copiée vers :\n" + path, Answer::Ok, Buttons::Ok,
                   Icon::Information);
    // Unlike the backup before an operation, a manual one reports its success in a dialog as well
    // as in the status.
    EXPECT_TRUE(manual_backup(db, dialogs, places.database, clock.wall(), status));
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(statuses, std::vector<std::string>{"Sauvegarde créée : " + path});
    dialogs.verify_all_answered();

    // An empty path makes the copy fail. The user then gets an error dialog with no question,
    // since there is no operation to continue.
    places.database.clear();
    dialogs.expect("Sauvegarde", "La sauvegarde a échoué.", Answer::Ok, Buttons::Ok, Icon::Error);
    EXPECT_FALSE(manual_backup(db, dialogs, places.database, clock.wall(), status));
    EXPECT_EQ(statuses.size(), 1u);
}

} // namespace
} // namespace tempiro::test
