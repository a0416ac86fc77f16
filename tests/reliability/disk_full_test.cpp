// A full disk during a backup and during a CSV export: a clear message, no
// truncated file under a good name, the database intact. Needs root to mount
// a small file system; skipped otherwise.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <fcntl.h>
#include <glib/gstdio.h>

#include "admin/admin_actions.h"
#include "base/file_descriptor.h"
#include "csv/csv_writer.h"
#include "scenarios/memo.h"
#include "seams/services.h"
#include "storage/backups.h"
#include "storage/bottles.h"
#include "storage/db.h"
#include "storage/scenario_reads.h"
#include "storage/schema.h"
#include "storage/settings.h"
#include "support/fakes.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "timer/engine.h"
#include "timer/pending_writes.h"
#include "timer/timer_state.h"

using namespace tempiro;

namespace {

// Gives each test its own tmpfs, mounted inside the temp directory, so that filling the disk
// cannot touch the machine's real one. The mount is undone in TearDown, which runs before the
// members, and so the temp directory, are destroyed.
struct ReliabilityDiskFull : ::testing::Test {
    test::TempDir dir;
    std::string mnt;
    bool mounted = false;

    // GTEST_SKIP returns from SetUp and keeps the test body from running, but TearDown still runs.
    // That is why the flag is raised last, once there is a mount to undo.
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "not root: cannot mount a small file system";
        mnt = dir.file("small");
        g_mkdir(mnt.c_str(), 0755);
        // 1536k is 1,572,864 bytes. The amounts of data written by the tests are chosen against
        // this size, so change them together.
        if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1536k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        mounted = true;
    }
    void TearDown() override {
        // MNT_DETACH takes the mount out of the tree at once, even if a descriptor is still open
        // on it; a plain unmount would fail as busy.
        if (mounted) umount2(mnt.c_str(), MNT_DETACH);
    }
    // Gives bare names, without "." and "..", which GLib leaves out, and in no set order. A folder
    // that cannot be opened gives an empty list, so the check of the backups folder also passes
    // when that folder was never created.
    std::vector<std::string> files_in(const std::string& folder) {
        std::vector<std::string> out;
        if (GDir* d = g_dir_open(folder.c_str(), 0, nullptr)) {
            while (const char* n = g_dir_read_name(d))
                out.push_back(n);
            g_dir_close(d);
        }
        return out;
    }
};

} // namespace

TEST_F(ReliabilityDiskFull, BackupFailsCleanly) {
    test::FakeClock clock;
    test::ScriptedDialogs dialogs;
    struct : StatusSink {
        void status(const std::string&) override {}
    } quiet;
    Db db;
    const std::string database = mnt + "/Tempiro.db";
    ASSERT_TRUE(open_database(db, database).ok);
    {
        // About 1 MB of data: the copy cannot fit beside it.
        Transaction t(db);
        // 9000 labels of 100 characters are 900,000 bytes before any overhead, which leaves less
        // than 700,000 bytes free, too little for a second copy. One transaction around the loop
        // saves 9000 separate commits.
        for (int i = 0; i < 9000; ++i)
            db.execute("INSERT INTO run_log (finished_at, step_label) VALUES (?, ?)",
                       {i, std::string(100, 'x')});
        ASSERT_TRUE(t.commit());
    }
    // SQLite refuses VACUUM inside a transaction, so it has to come after the block above has
    // committed.
    db.execute("VACUUM");
    // Every row's id and label in one string, so that a single comparison at the end shows a lost
    // or altered row.
    const std::string dump_before =
        db.query_text("SELECT group_concat(id || ':' || step_label) FROM run_log");

    dialogs
        .expect("Sauvegarde impossible",
                "La sauvegarde automatique a échoué.\nContinuer la "
                "réinitialisation SANS sauvegarde ?",
                Answer::No, Buttons::YesNo, Icon::Warning)
        .with_default(Answer::No);
    // The answer No to going on without a backup makes the call return false, which stops the
    // caller's operation.
    EXPECT_FALSE(
        backup_before_operation(db, dialogs, database, clock.wall(), "la réinitialisation", quiet));
    dialogs.verify_all_answered();
    // The same failure one level down, with no dialog: an empty string instead of the backup's
    // name.
    EXPECT_EQ(automatic_backup(db, database, clock.wall(), "remplacement scenario"), "");

    for (const auto& name : files_in(mnt + "/backups"))
        ADD_FAILURE() << "left in the backups folder: " << name;
    // Only two names are allowed, so a journal or a temporary file left beside the database fails
    // the test too.
    for (const auto& name : files_in(mnt))
        EXPECT_TRUE(name == "Tempiro.db" || name == "backups") << "left behind: " << name;
    // The integrity check covers the structure of the file, the comparison after it the rows
    // themselves. Both are needed, as a sound file could still have lost data.
    EXPECT_EQ(db.query_text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.query_text("SELECT group_concat(id || ':' || step_label) FROM run_log"),
              dump_before);
}

TEST_F(ReliabilityDiskFull, CsvExportFailsWithoutHalfAFile) {
    const std::string target = mnt + "/Export.csv";
    // An earlier export sits under the target name, so the test can tell whether a failed export
    // damages it.
    test::write_file(target, "previous export\r\n");
    auto file = create_csv_file(target);
    ASSERT_TRUE(file.has_value());
    const std::string line(200, 'a');
    // The result of a single line is not looked at here: the failure has to be remembered and
    // reported when the file is finished.
    for (int i = 0; i < 20000; ++i)
        write_csv_line(*file, line); // 4 MB into 1.5 MB
    EXPECT_FALSE(finish_csv_file(*file));
    EXPECT_EQ(test::read_file(target), "previous export\r\n");
    // Whatever the export wrote before the disk filled up must be gone, under any name.
    for (const auto& name : files_in(mnt))
        EXPECT_EQ(name, "Export.csv") << "left behind";
}

// The disk full at each write a darkroom session makes: the step end, a
// pause, a film counted and a note in the memo. Nothing is dropped: each
// waits, and is in the base once space is back.
TEST_F(ReliabilityDiskFull, EachWriteWaitsForSpaceAndIsThenWritten) {
    test::FakeClock clock;
    test::ScriptedDialogs dialogs;
    test::RecordingSounds sounds;
    test::FakeWindows windows;
    test::RecordingKeepAwake awake;
    Db db;
    const std::string database = mnt + "/Tempiro.db";
    ASSERT_TRUE(open_database(db, database).ok);
    const Services sv{db, clock, sounds, dialogs, windows, awake};
    TimerState t;
    ASSERT_TRUE(db.execute("UPDATE steps SET duration_sec = 6 WHERE kind = 2"));
    // The developer's bottle, whose count is the reused developer's.
    Bottle stock;
    stock.name = "D-76";
    stock.product = "Kodak D-76";
    stock.volume_ml = 1000;
    const std::int64_t bottle_id = write_bottle(db, stock);
    {
        // The baths must be put on the scenario that select_stored_scenario will load: the stored
        // selection, or the lowest id when none is stored. They are written before that load so
        // the timer's copy of the steps carries the bottle.
        const std::int64_t scenario = read_setting(db, settings::selected_development_id) > 0
                                          ? read_setting(db, settings::selected_development_id)
                                          : db.query_int("SELECT MIN(id) FROM developments");
        std::vector<StepDef> steps = read_scenario_steps(db, scenario);
        for (StepDef& s : steps)
            if (s.Kind == KindDeveloper) s.Bath.bottle_id = bottle_id;
        ASSERT_TRUE(write_step_baths(db, scenario, steps));
    }
    ASSERT_TRUE(select_stored_scenario(sv, t));
    t.flags.persistence_enabled = true;
    const std::int64_t id = t.scenario_id;
    const std::string filler = mnt + "/filler";
    // Writes blocks of 4096 bytes until one no longer fits. The descriptor closes on return but
    // the file stays, and holds the space until it is removed. O_TRUNC lets the same name be used
    // for each of the three fills.
    const auto fill = [&] {
        const FdOwned f(::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        const std::string block(4096, 'x');
        while (write_all(f.get(), block)) {
        }
    };
    // One pass is 100 ms of fake time, so pass(50) is 5 s. The countdown comes before the retry,
    // so a write that has just failed is already waiting when the retry looks.
    const auto pass = [&](int passes) {
        for (int i = 0; i < passes; ++i) {
            clock.advance_ms(100);
            countdown_pass(sv, t);
            retry_pending(sv, t);
        }
    };
    // Frees the disk, then lets 6 s of fake time go by so that the retry comes round, and requires
    // that nothing is left waiting.
    const auto space_back = [&] {
        g_remove(filler.c_str());
        pass(60);
        EXPECT_TRUE(t.pending.empty());
    };
    // SQL parameters cannot stand for a column name, so it is pasted into the text; only the id is
    // bound.
    const auto column = [&](const char* c) {
        return db.query_int(std::string("SELECT ") + c + " FROM developments WHERE id = ?", {id});
    };

    // The developer step ends with the disk full.
    t.selected = 0;
    start_or_pause(sv, t);
    // 5 s of the 6 s step pass with space left. The disk is then filled and 2 s more are run, so
    // the end of the step falls while nothing can be written.
    pass(50);
    fill();
    pass(20);
    ASSERT_TRUE(t.steps[0].finished());
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM run_log"), 0);
    EXPECT_EQ(t.pending.writes.size(), 1u);
    EXPECT_EQ(t.pending.reason, "disque plein");
    // The count in memory goes up at once, while the base still lacks the film; it follows after
    // space_back.
    EXPECT_EQ(t.scenario.memo_films, 1);
    space_back();
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM run_log"), 1);
    EXPECT_EQ(column("memo_films"), 1);
    EXPECT_DOUBLE_EQ(read_bottle(db, bottle_id)->films, 1) << "the reused developer's count";

    // A pause: the resume offers the time it was paused at.
    start_or_pause(sv, t); // the stop bath
    pass(50);
    fill();
    // The second call pauses the running step. Its remaining time is read right away, as the value
    // the base must hold later.
    start_or_pause(sv, t);
    const int paused_at = t.steps[1].RemainingSec;
    // The run state waits in a slot of its own, apart from the list of writes checked above.
    EXPECT_TRUE(t.pending.run_state.has_value());
    space_back();
    EXPECT_EQ(db.query_int("SELECT remaining_sec FROM run_steps WHERE position = 1"), paused_at);
    EXPECT_EQ(db.query_int("SELECT running_index FROM run_state"), -1);

    // A film counted by hand and a note, in the memo.
    auto memo = open_memo_state(db, id, &t.pending);
    ASSERT_TRUE(memo);
    fill();
    // One warning is scripted for the two refused writes below. Both calls still return true,
    // since a write that waits counts as accepted.
    dialogs.expect_any("Mémo", Answer::Ok, Buttons::Ok, Icon::Warning);
    EXPECT_TRUE(memo_change_films(db, dialogs, *memo, +1));
    memo->note = "Bain neuf";
    EXPECT_TRUE(memo_save(db, dialogs, *memo));
    dialogs.verify_all_answered();
    EXPECT_EQ(column("memo_films"), 1);
    space_back();
    EXPECT_EQ(column("memo_films"), 2);
    EXPECT_EQ(db.query_text("SELECT memo_note FROM developments WHERE id = ?", {id}), "Bain neuf");
    EXPECT_EQ(db.query_text("PRAGMA integrity_check"), "ok");
    // With everything written, the journal file next to the database must be gone as well.
    EXPECT_FALSE(g_file_test(journal_path(database).c_str(), G_FILE_TEST_EXISTS));
}
