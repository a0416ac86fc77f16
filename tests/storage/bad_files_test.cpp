// Damaged, read-only and locked database files are refused before anything
// is written to them, with a reason the user can act on.
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include "storage/db.h"
#include "storage/schema.h"
#include "support/temp_dir.h"

using namespace tempiro;
using tempiro::test::TempDir;

namespace {

// A database of a few hundred pages, so that damage lands in real data.
std::string make_database(const TempDir& dir, const std::string& name) {
    std::string path = dir.file(name);
    Db db;
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_TRUE(open_database(db, path).ok);
    // Groups the 3000 inserts into one commit. Without it each insert would be its own
    // transaction, with its own writes to disk.
    Transaction t(db);
    for (int i = 0; i < 3000; ++i)
        db.execute("INSERT INTO run_log (finished_at, scenario_name, step_label) VALUES (?, ?, ?)",
                   {i, "Scénario " + std::to_string(i), std::string(100, 'x')});
    EXPECT_TRUE(t.commit());
    return path;
}

// Also checks that the Db is open exactly when the result is ok. It is closed on return, so
// callers can then compare the bytes of a file nobody holds.
OpenResult open_and_close(const std::string& path, int patience_ms = kOpenBusyPatienceMs) {
    Db db;
    OpenResult r = open_database(db, path, patience_ms);
    EXPECT_EQ(db.is_open(), r.ok);
    return r;
}

} // namespace

TEST(BadFiles, DamagedInTheMiddleIsRefusedAndUntouched) {
    TempDir dir;
    std::string path = make_database(dir, "damaged.db");
    std::string bytes = test::read_file(path);
    ASSERT_GT(bytes.size(), 100000u);
    // Overwrites 8 KB from the middle on. The header at the start stays intact, so the file still
    // looks like a database and the damage has to be found further in.
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 8192; ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    test::write_file(path, bytes);
    OpenResult r = open_and_close(path);
    EXPECT_FALSE(r.ok);
    // rfind with position 0 tests for a prefix; the rest of the reason may vary.
    EXPECT_EQ(r.reason.rfind("Le fichier est endommagé", 0), 0u) << r.reason;
    // Compared with the damaged bytes, not the original ones: opening must neither repair nor
    // change the file.
    EXPECT_EQ(test::read_file(path), bytes);
}

TEST(BadFiles, TruncatedIsRefusedAndUntouched) {
    TempDir dir;
    std::string path = make_database(dir, "truncated.db");
    std::string bytes = test::read_file(path);
    // Page one survives the cut, so the file still starts as a valid database but lacks the pages
    // of its second half.
    bytes.resize(bytes.size() / 2);
    test::write_file(path, bytes);
    OpenResult r = open_and_close(path);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.reason.empty());
    EXPECT_EQ(test::read_file(path), bytes);
}

TEST(BadFiles, LockedExclusivelyIsRefusedWithinASecond) {
    TempDir dir;
    std::string path = make_database(dir, "locked.db");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // An exclusive transaction keeps other connections from reading as well as writing, so the
    // open can't even begin its checks.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::string before = test::read_file(path);
    // The program's own patience: the refusal comes within a second, and
    // after a real wait for the lock.
    const auto t0 = std::chrono::steady_clock::now();
    OpenResult r = open_and_close(path);
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(waited, std::chrono::milliseconds(1000));
    // The lower bound rules out a refusal at the first try, which would turn a short lock by
    // another program into an error.
    EXPECT_GE(waited, std::chrono::milliseconds(kOpenBusyPatienceMs));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, "La base est verrouillée par un autre programme.");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(test::read_file(path), before);
}

namespace {

// Permissions do not stop root: a read-only bind mount does.
struct ReadOnlyView {
    std::string path;
    // Stays false if a step of the constructor fails, and the test then skips instead of failing.
    bool mounted = false;
    ReadOnlyView(const std::string& source, const std::string& target) : path(target) {
        if (geteuid() != 0) return;
        g_mkdir(target.c_str(), 0755);
        if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
        // Linux ignores the read-only flag when a bind mount is created, so it takes this second
        // call, a remount. If that fails, the writable mount is removed again.
        if (mount(nullptr, target.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) !=
            0) {
            umount(target.c_str());
            return;
        }
        mounted = true;
    }
    ~ReadOnlyView() {
        // MNT_DETACH removes the mount from the tree even if something still uses it, so the
        // temporary folder can be cleaned up.
        if (mounted) umount2(path.c_str(), MNT_DETACH);
    }
};

} // namespace

TEST(BadFiles, ReadOnlyFileAndReadOnlyFolderAreRefused) {
    TempDir dir;
    g_mkdir(dir.file("data").c_str(), 0755);
    std::string path = make_database(dir, "data/base.db");
    std::string before = test::read_file(path);
    // Two routes to the same refusal: root goes through the mounted view, other users through file
    // permissions.
    if (geteuid() == 0) {
        ReadOnlyView view(dir.file("data"), dir.file("ro"));
        if (!view.mounted) GTEST_SKIP() << "cannot mount a read-only view here";
        OpenResult r = open_and_close(dir.file("ro/base.db"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.reason, "Le fichier est en lecture seule.");
    } else {
        g_chmod(path.c_str(), 0444);
        OpenResult r = open_and_close(path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.reason, "Le fichier est en lecture seule.");
        g_chmod(path.c_str(), 0644);
        // The file is writable again here, but the folder is not. SQLite creates its journal
        // beside the database, so it could not write safely, and the reason must name the folder.
        g_chmod(dir.file("data").c_str(), 0555);
        r = open_and_close(path);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.reason.find("dossier est en lecture seule"), std::string::npos) << r.reason;
        // Gives the write permission back, without which the files in the folder could not be
        // deleted at the end of the test.
        g_chmod(dir.file("data").c_str(), 0755);
    }
    EXPECT_EQ(test::read_file(path), before);
}
