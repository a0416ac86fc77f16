// Another program holding the database: during the work of a run, a write
// waits for as long as the lock lasts and says that it waits; with a
// patience set (the checks of the open), it gives up in time.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <vector>

#include "storage/db.h"
#include "storage/schema.h"
#include "support/temp_dir.h"

namespace tempiro::test {
namespace {

struct Waits final : BusyListener {
    std::vector<std::int64_t> told;
    void busy_waiting(std::int64_t waited_ms) override { told.push_back(waited_ms); }
};

// A second connection, as another program would hold the file.
struct OtherProgram {
    sqlite3* h = nullptr;
    explicit OtherProgram(const std::string& path) { sqlite3_open(path.c_str(), &h); }
    ~OtherProgram() { sqlite3_close(h); }
    bool run(const char* sql) {
        return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
};

struct Busy : ::testing::Test {
    TempDir dir;
    Db db;
    std::string path;
    void SetUp() override {
        path = dir.file("base.db");
        ASSERT_TRUE(open_database(db, path).ok);
    }
};

TEST_F(Busy, AWriteWaitsForTheLockAndSaysItWaits) {
    Waits waits;
    db.set_busy_listener(&waits);
    OtherProgram other(path);
    ASSERT_TRUE(other.run("BEGIN EXCLUSIVE"));
    // The other program lets go after 1.6 s.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        other.run("COMMIT");
    });
    const auto t0 = std::chrono::steady_clock::now();
    const bool written = db.execute("INSERT INTO settings (setting_key, setting_value) VALUES "
                                    "('ui_scale', '2')");
    const auto waited = std::chrono::steady_clock::now() - t0;
    release.join();
    EXPECT_TRUE(written) << db.last_error();
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    ASSERT_FALSE(waits.told.empty()) << "the wait was told";
    EXPECT_GE(waits.told.front(), 1000) << "not for a passing lock";
    EXPECT_GE(waits.told.back(), waits.told.front());
    EXPECT_EQ(db.query_text("SELECT setting_value FROM settings WHERE setting_key = 'ui_scale'"),
              "2");
}

TEST_F(Busy, WithAPatienceTheWriteGivesUpInTime) {
    Waits waits;
    db.set_busy_listener(&waits);
    db.set_busy_patience(150);
    OtherProgram other(path);
    ASSERT_TRUE(other.run("BEGIN EXCLUSIVE"));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(db.execute("INSERT INTO settings (setting_key, setting_value) VALUES "
                            "('ui_scale', '2')"));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(600));
    EXPECT_TRUE(waits.told.empty()) << "too short to be told";
    other.run("ROLLBACK");
    // Free again: the next write goes through at once.
    EXPECT_TRUE(db.execute("INSERT INTO settings (setting_key, setting_value) VALUES "
                           "('ui_scale', '2')"));
}

} // namespace
} // namespace tempiro::test
