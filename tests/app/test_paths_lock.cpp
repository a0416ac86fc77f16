// Command line, locations and the lock file.
#include <ctime>
#include <gtest/gtest.h>
#include <utime.h>

#include "app/inhibitor.h"
#include "app/lock_file.h"
#include "app/paths.h"
#include "support/temp_dir.h"

using namespace tempiro;

// The arguments are given without the program's name, so the first element is already the user's
// first argument.
TEST(Args, DatabaseIsTheFirstArgumentUnlessItIsAnOptionOrASetting) {
    struct Case {
        std::vector<std::string> argv;
        std::string database, scale, csv;
        bool help;
    };
    // The less obvious rows: a path after a setting is not taken as the database, the first of two
    // scale= values wins, and a first argument containing "=" counts as a setting even when it
    // looks like a path.
    const Case cases[] = {
        {{}, "", "", "", false},
        {{"/tmp/x.db"}, "/tmp/x.db", "", "", false},
        {{"/tmp/x.db", "scale=2", "csv=/data"}, "/tmp/x.db", "2", "/data", false},
        {{"scale=1,5"}, "", "1,5", "", false},
        {{"csv=/a", "/tmp/x.db"}, "", "", "/a", false},
        {{"--help"}, "", "", "", true},
        {{"x.db", "scale=2", "scale=3"}, "x.db", "2", "", false},
        {{"dir=with/equals.db"}, "", "", "", false},
    };
    for (const auto& c : cases) {
        Args a = parse_args(c.argv);
        EXPECT_EQ(a.database, c.database);
        EXPECT_EQ(a.scale, c.scale);
        EXPECT_EQ(a.csv, c.csv);
        EXPECT_EQ(a.help, c.help);
    }
    EXPECT_TRUE(parse_args({"--version"}).version);
    EXPECT_EQ(parse_args({"--frobnicate"}).unknown.size(), 1u);
}

// folder_of keeps the final slash, so a file name can be appended to it directly, and gives an
// empty text for a bare name. stem_of drops the last extension only: archive.tar.db gives
// archive.tar.
TEST(Paths, JoinFolderStem) {
    EXPECT_EQ(join_path("/a/b", "c.db"), "/a/b/c.db");
    EXPECT_EQ(join_path("/a/b/", "c.db"), "/a/b/c.db");
    EXPECT_EQ(data_folder("/home/x/"), "/home/x/.local/share/Tempiro");
    EXPECT_EQ(folder_of("/home/x/Tempiro.db"), "/home/x/");
    EXPECT_EQ(folder_of("Tempiro.db"), "");
    EXPECT_EQ(stem_of("/home/x/Tempiro.db"), "Tempiro");
    EXPECT_EQ(stem_of("/home/x/archive.tar.db"), "archive.tar");
    EXPECT_EQ(stem_of("/home/x/noext"), "noext");
}

TEST(Paths, DataFolderIsCreatedWithItsParents) {
    test::TempDir dir;
    EXPECT_TRUE(ensure_data_folder(dir.file("one")));
    EXPECT_TRUE(g_file_test(dir.file("one").c_str(), G_FILE_TEST_IS_DIR));
    // A fresh home without .local/share.
    EXPECT_TRUE(ensure_data_folder(data_folder(dir.path)));
    // Joined without a slash, because dir.path already ends with one.
    EXPECT_TRUE(g_file_test((dir.path + ".local/share/Tempiro").c_str(), G_FILE_TEST_IS_DIR));
    // A file in the way is no folder.
    test::write_file(dir.file("plain"), "x");
    EXPECT_FALSE(ensure_data_folder(dir.file("plain/Tempiro")));
}

struct Lock : test::ContextFixture {
    std::string lock() { return lock_path(ctx.paths.database); }
    // Backdates the lock file against the real clock, since its liveness is judged from the file's
    // time. The refresh interval follows the fake clock instead, so tests move the two separately.
    void age(int seconds) {
        struct utimbuf t;
        t.actime = t.modtime = std::time(nullptr) - seconds;
        utime(lock().c_str(), &t);
    }
};

// Searching backwards from position 0 can match at the very start only, so this checks how the
// body begins. The third line is counted but its content is left open.
TEST_F(Lock, TakeWritesThreeLinesAndReleaseRemovesIt) {
    ASSERT_TRUE(lock_take(ctx, false));
    EXPECT_TRUE(ctx.lock_held);
    std::string body = test::read_file(lock());
    EXPECT_EQ(body.rfind("Tempiro\n" + std::to_string(clock.wall_s) + "\n", 0), 0u);
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 3);
    lock_release(ctx);
    EXPECT_FALSE(g_file_test(lock().c_str(), G_FILE_TEST_EXISTS));
}

// The limit is 900 seconds and belongs to the stale side: at 899 the lock is still refused, at 900
// it is taken. Forcing takes even a lock written a moment ago.
TEST_F(Lock, LiveLockRefusedStaleTakenForcedAlways) {
    test::write_file(lock(), "other\n");
    age(60);
    EXPECT_FALSE(lock_take(ctx, false));
    EXPECT_EQ(test::read_file(lock()), "other\n");
    EXPECT_FALSE(ctx.lock_held);
    age(899);
    EXPECT_FALSE(lock_take(ctx, false));
    age(900);
    EXPECT_TRUE(lock_take(ctx, false)); // 15 minutes old: stale
    lock_release(ctx);
    test::write_file(lock(), "other\n");
    EXPECT_TRUE(lock_take(ctx, true));
    EXPECT_NE(test::read_file(lock()), "other\n");
}

TEST_F(Lock, RefreshEveryTenSecondsOnlyWhenHeld) {
    lock_refresh(ctx);
    EXPECT_FALSE(g_file_test(lock().c_str(), G_FILE_TEST_EXISTS));
    ASSERT_TRUE(lock_take(ctx, false));
    // Makes a rewrite visible: seen 400 seconds ahead, a lock aged 500 is 900 seconds old and
    // stale, while one rewritten just now is 400 seconds old and live.
    age(500);
    clock.advance_ms(9000);
    lock_refresh(ctx);
    EXPECT_FALSE(lock_is_live(lock(), std::time(nullptr) + 400)); // not rewritten yet
    clock.advance_ms(1000);
    lock_refresh(ctx);
    EXPECT_TRUE(lock_is_live(lock(), std::time(nullptr) + 400)); // rewritten now
    EXPECT_EQ(ctx.last_lock_write, clock.wall_s);
}

// A wall clock set back would otherwise wait for it to catch up with the
// last write: the lock would go stale under a live program.
TEST_F(Lock, RefreshedAtOnceWhenTheWallClockIsSetBack) {
    ASSERT_TRUE(lock_take(ctx, false));
    const std::int64_t taken = ctx.last_lock_write;
    // One hour back: without a rule for this case the next write would come 3610 seconds later, at
    // ten seconds past the old time.
    clock.wall_s -= 3600;
    age(500);
    lock_refresh(ctx);
    EXPECT_EQ(ctx.last_lock_write, taken - 3600);
    EXPECT_TRUE(lock_is_live(lock(), std::time(nullptr) + 400)); // rewritten
    // From there on, every ten seconds again.
    age(500);
    clock.advance_ms(9000);
    lock_refresh(ctx);
    EXPECT_FALSE(lock_is_live(lock(), std::time(nullptr) + 400));
    clock.advance_ms(1000);
    lock_refresh(ctx);
    EXPECT_TRUE(lock_is_live(lock(), std::time(nullptr) + 400));
}

// A lock that cannot be written does not stop the program: taking it still succeeds, and releasing
// it copes with there being no file.
TEST_F(Lock, UnwritableFolderIsNotReported) {
    ctx.paths.database = dir.file("missing/Tempiro.db");
    EXPECT_TRUE(lock_take(ctx, false));
    lock_release(ctx);
}

// The function is told the current state again and again and acts on changes only, so two calls
// with true start one process. Its sleep of 10800 seconds bounds the block to three hours.
TEST_F(Lock, InhibitorStartsOncePerCountdownAndIsKilled) {
    inhibitor_follow(ctx, true);
    inhibitor_follow(ctx, true);
    ASSERT_EQ(processes.spawned.size(), 1u);
    EXPECT_EQ(processes.spawned[0],
              (std::vector<std::string>{"systemd-inhibit", "--what=idle:sleep", "--who=Tempiro",
                                        "--why=Developpement", "--mode=block", "sleep", "10800"}));
    // Copied now because the context's handle goes back to 0 once the process is killed.
    int handle = ctx.inhibitor_handle;
    inhibitor_follow(ctx, false);
    inhibitor_follow(ctx, false);
    EXPECT_EQ(processes.killed, std::vector<int>{handle});
    EXPECT_EQ(ctx.inhibitor_handle, 0);
    // A missing program: the countdown goes on without it.
    processes.fail_spawn = true;
    inhibitor_follow(ctx, true);
    EXPECT_TRUE(ctx.inhibitor_on);
    inhibitor_follow(ctx, false);
    // Still 1 from the first countdown: the failed start left no process to kill.
    EXPECT_EQ(processes.killed.size(), 1u);
}

TEST(SystemProcesses, KillReapsEvenAProcessThatIgnoresTerm) {
    SystemProcesses p;
    int h = p.spawn({"sh", "-c", "trap '' TERM; sleep 30"});
    ASSERT_GT(h, 0);
    // Gives the shell time to set its trap; a TERM arriving earlier would simply end it, and the
    // hard case would go untested.
    g_usleep(100 * 1000);
    EXPECT_TRUE(p.is_running(h));
    p.kill(h);
    EXPECT_FALSE(p.is_running(h));
    EXPECT_EQ(p.spawn({"tempiro-no-such-program"}), 0);
}
