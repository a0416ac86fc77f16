// Command line, locations and the lock file.
#include <ctime>
#include <functional>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "app/inhibitor.h"
#include "app/lock_file.h"
#include "app/paths.h"
#include "app/system_processes.h"
#include "support/app_fixture.h"

using namespace tempiro;

TEST(Args, DatabaseIsTheFirstArgumentUnlessItIsAnOptionOrASetting) {
    struct Case {
        std::vector<std::string> argv;
        std::string database, scale, csv;
        bool help;
    };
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
        EXPECT_EQ(a.scale.value_or(""), c.scale);
        EXPECT_EQ(a.csv, c.csv);
        EXPECT_EQ(a.help, c.help);
    }
    // The first "scale=" or "csv=" counts, even empty; none at all is not an empty one.
    EXPECT_EQ(parse_args({"x.db"}).scale, std::nullopt);
    EXPECT_EQ(parse_args({"x.db", "scale="}).scale, std::optional<std::string>(""));
    EXPECT_EQ(parse_args({"x.db", "scale=", "scale=2"}).scale, std::optional<std::string>(""));
    EXPECT_EQ(parse_args({"x.db", "csv=", "csv=/a"}).csv, "");
    EXPECT_TRUE(parse_args({"--version"}).version);
    EXPECT_EQ(parse_args({"--frobnicate"}).unknown.size(), 1u);
}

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
    EXPECT_TRUE(g_file_test((dir.path + ".local/share/Tempiro").c_str(), G_FILE_TEST_IS_DIR));
    // A file in the way is no folder.
    test::write_file(dir.file("plain"), "x");
    EXPECT_FALSE(ensure_data_folder(dir.file("plain/Tempiro")));
}

struct Lock : test::ContextFixture {
    test::FakeProc proc{dir.file("proc")};
    void SetUp() override {
        ContextFixture::SetUp();
        ctx.timer.flags.proc_root = proc.root;
    }
    std::string lock() { return lock_path(ctx.places.database); }
    void age(int seconds) {
        struct utimbuf t;
        t.actime = t.modtime = std::time(nullptr) - seconds;
        utime(lock().c_str(), &t);
    }
    // A lock as another run writes it: pid and boot id after the three lines.
    void write_lock(long pid, const std::string& boot,
                    const std::string& program = "/opt/t/tempiro") {
        test::write_file(lock(), "Tempiro\n1710512730\n" + program + "\n" + std::to_string(pid) +
                                     "\n" + boot + "\n");
    }
};

TEST_F(Lock, TakeWritesThreeLinesThenPidAndBootAndReleaseRemovesIt) {
    ASSERT_TRUE(lock_take(ctx, false));
    EXPECT_TRUE(ctx.lock_held);
    std::string body = test::read_file(lock());
    EXPECT_EQ(body, "Tempiro\n" + std::to_string(clock.wall_s) + "\n" + dir.path + "tempiro\n" +
                        std::to_string(getpid()) + "\n" + test::FakeProc::kBoot + "\n");
    const Writer w = read_lock_writer(lock());
    EXPECT_EQ(w.pid, getpid());
    EXPECT_EQ(w.boot_id, test::FakeProc::kBoot);
    EXPECT_EQ(w.program, dir.path + "tempiro");
    lock_release(ctx);
    EXPECT_FALSE(g_file_test(lock().c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(Lock, AWriterProvablyGoneIsTakenOverAndALiveOneIsNot) {
    const long me = getpid();
    proc.add(4001, "tempiro", "/opt/t/tempiro");
    proc.add(4002, "tempiro", "/home/u/build/tempiro (deleted)"); // rebuilt while running
    proc.add(4003, "tempiro-dev", "/opt/t/tempiro-dev");          // the path the lock names
    proc.add(4004, "sleep", "/usr/bin/sleep");                    // the id came round
    proc.add(4005, "tempiro", "/opt/t/tempiro", 'Z');             // killed, not yet reaped
    proc.add(4006, "tempiro", "");                                // another user's process
    proc.add(4007, "bash", "");
    proc.add(4008, "", "");
    struct Case {
        const char* what;
        std::function<void()> write;
        int age;
        LockCheck expected;
    };
    const std::string boot = test::FakeProc::kBoot;
    const Case cases[] = {
        {"no lock", [&] { g_remove(lock().c_str()); }, -1, LockCheck::Free},
        {"stale by age", [&] { write_lock(4001, boot); }, 900, LockCheck::Free},
        {"live Tempiro", [&] { write_lock(4001, boot); }, 0, LockCheck::HeldByTempiro},
        {"live, 899 s old", [&] { write_lock(4001, boot); }, 899, LockCheck::HeldByTempiro},
        {"live, program replaced", [&] { write_lock(4002, boot); }, 0, LockCheck::HeldByTempiro},
        {"live, the program it names", [&] { write_lock(4003, boot, "/opt/t/tempiro-dev"); }, 0,
         LockCheck::HeldByTempiro},
        {"dead process", [&] { write_lock(4999, boot); }, 5, LockCheck::Free},
        {"another program now", [&] { write_lock(4004, boot); }, 5, LockCheck::Free},
        {"zombie", [&] { write_lock(4005, boot); }, 5, LockCheck::Free},
        {"hidden executable, named tempiro", [&] { write_lock(4006, boot); }, 0,
         LockCheck::HeldByTempiro},
        {"hidden executable, other name", [&] { write_lock(4007, boot); }, 0, LockCheck::Free},
        {"nothing readable", [&] { write_lock(4008, boot); }, 0, LockCheck::HeldUnknown},
        {"this very process id", [&] { write_lock(me, boot); }, 0, LockCheck::Free},
        // The fake machine booted 100 s ago.
        {"another boot, before this one", [&] { write_lock(4001, "old-boot"); }, 300,
         LockCheck::Free},
        {"another boot after this one began: another machine",
         [&] { write_lock(4001, "other-machine"); }, 30, LockCheck::HeldUnknown},
        {"three lines from another program",
         [&] { test::write_file(lock(), "Tempiro\n1\n/other/program\n"); }, 0,
         LockCheck::HeldUnknown},
        {"something else", [&] { test::write_file(lock(), "someone else\n"); }, 0,
         LockCheck::HeldUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        if (c.age >= 0) age(c.age);
        EXPECT_EQ(lock_check(ctx), c.expected);
        const std::string before = test::read_file(lock());
        EXPECT_EQ(lock_take(ctx, false), c.expected == LockCheck::Free);
        if (c.expected != LockCheck::Free) {
            EXPECT_EQ(test::read_file(lock()), before);
        }
        ctx.lock_held = false;
    }
    // Without a boot id on this machine nothing can be proven.
    write_lock(4999, boot);
    g_remove((proc.root + "/sys/kernel/random/boot_id").c_str());
    EXPECT_EQ(lock_check(ctx), LockCheck::HeldUnknown);
}

// Two starts on one shell line: whichever holds the file first runs; the
// other learns that a Tempiro has it, and leaves the file as it was.
TEST_F(Lock, OfTwoStartsOnlyOneTakesTheLock) {
    AppContext other{sv};
    other.places = ctx.places;
    other.timer.flags.proc_root = proc.root;
    EXPECT_EQ(lock_acquire(ctx), LockCheck::Free);
    const std::string body = test::read_file(lock());
    EXPECT_EQ(lock_acquire(other), LockCheck::HeldByTempiro);
    EXPECT_FALSE(other.lock_held);
    EXPECT_EQ(test::read_file(lock()), body);
    lock_release(ctx);
    EXPECT_FALSE(g_file_test(lock().c_str(), G_FILE_TEST_EXISTS));

    // The file another start made an instant ago and does not hold yet is
    // empty: the one that holds it first takes it, and the maker then finds
    // it held.
    test::write_file(lock(), "");
    EXPECT_EQ(lock_acquire(other), LockCheck::Free);
    EXPECT_EQ(read_lock_writer(lock()).pid, getpid());
    EXPECT_EQ(lock_acquire(ctx), LockCheck::HeldByTempiro);
    lock_release(other);
}

// The same race between processes, started together: exactly one wins.
TEST_F(Lock, OfManyProcessesStartedTogetherExactlyOneTakesTheLock) {
    constexpr int kStarts = 12;
    int go[2], results[2], done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(results), 0);
    ASSERT_EQ(pipe(done), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kStarts; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(go[1]);
            char c;
            (void)!read(go[0], &c, 1); // until the parent lets them all go
            close(done[1]);
            const char won = lock_acquire(ctx) == LockCheck::Free ? 'W' : 'L';
            (void)!write(results[1], &won, 1);
            close(results[1]);
            (void)!read(done[0], &c, 1); // running, the lock held, until all have tried
            _exit(0);
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(results[1]);
    close(done[0]);
    close(go[1]); // all at once
    std::string got;
    char c;
    while (got.size() < static_cast<size_t>(kStarts) && read(results[0], &c, 1) == 1)
        got += c;
    close(results[0]);
    close(done[1]);
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), 'W'), 1) << got;
    EXPECT_EQ(got.size(), static_cast<size_t>(kStarts));
}

TEST_F(Lock, ReleaseLeavesALockThatAnotherInstanceHolds) {
    proc.add(4001, "tempiro", "/opt/t/tempiro");
    // Another instance took the lock by force since, or refreshed it last.
    ASSERT_TRUE(lock_take(ctx, false));
    write_lock(4001, test::FakeProc::kBoot);
    lock_release(ctx);
    EXPECT_EQ(read_lock_writer(lock()).pid, 4001) << "its lock, left alone";
    EXPECT_FALSE(ctx.lock_held);

    // This run forced its way in over a live instance: the file names this
    // run, but the other one still relies on it and rewrites it soon.
    lock_take(ctx, true);
    EXPECT_EQ(ctx.lock_other_instance, "4001 " + std::string(test::FakeProc::kBoot));
    lock_release(ctx);
    EXPECT_TRUE(g_file_test(lock().c_str(), G_FILE_TEST_EXISTS));
    // Once the other one is gone, quitting removes the lock.
    lock_take(ctx, true);
    proc.end(4001);
    lock_release(ctx);
    EXPECT_FALSE(g_file_test(lock().c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(Lock, RefreshNotesAnotherInstanceThatWroteTheLock) {
    proc.add(4001, "tempiro", "/opt/t/tempiro");
    ASSERT_TRUE(lock_take(ctx, false));
    EXPECT_TRUE(ctx.lock_other_instance.empty());
    write_lock(4001, test::FakeProc::kBoot); // a second instance, told to go on
    clock.advance_ms(10'000);
    lock_refresh(ctx);
    EXPECT_EQ(read_lock_writer(lock()).pid, getpid()) << "rewritten as before";
    EXPECT_EQ(ctx.lock_other_instance, "4001 " + std::string(test::FakeProc::kBoot));
    lock_release(ctx);
    EXPECT_TRUE(g_file_test(lock().c_str(), G_FILE_TEST_EXISTS)) << "the other still runs";
}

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

TEST_F(Lock, UnwritableFolderIsNotReported) {
    ctx.places.database = dir.file("missing/Tempiro.db");
    EXPECT_TRUE(lock_take(ctx, false));
    lock_release(ctx);
}

TEST_F(Lock, InhibitorStartsOncePerCountdownAndIsKilled) {
    Inhibitor inhibitor(processes);
    inhibitor.follow(true);
    inhibitor.follow(true);
    ASSERT_EQ(processes.spawned.size(), 1u);
    EXPECT_EQ(processes.spawned[0],
              (std::vector<std::string>{"systemd-inhibit", "--what=idle:sleep", "--who=Tempiro",
                                        "--why=Developpement", "--mode=block", "sleep", "10800"}));
    int handle = inhibitor.handle;
    inhibitor.follow(false);
    inhibitor.follow(false);
    EXPECT_EQ(processes.killed, std::vector<int>{handle});
    EXPECT_EQ(inhibitor.handle, 0);
    // A missing program: the countdown goes on without it.
    processes.fail_spawn = true;
    inhibitor.follow(true);
    EXPECT_TRUE(inhibitor.on);
    inhibitor.follow(false);
    EXPECT_EQ(processes.killed.size(), 1u);
}

TEST(SystemProcesses, KillReapsEvenAProcessThatIgnoresTerm) {
    SystemProcesses p;
    int h = p.spawn({"sh", "-c", "trap '' TERM; sleep 30"});
    ASSERT_GT(h, 0);
    g_usleep(100 * 1000);
    EXPECT_TRUE(p.is_running(h));
    p.kill(h);
    EXPECT_FALSE(p.is_running(h));
    EXPECT_EQ(p.spawn({"tempiro-no-such-program"}), 0);
}
