// A full disk during a backup and during a CSV export: a clear message, no
// truncated file under a good name, the database intact. Needs root to mount
// a small file system; skipped otherwise.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include "admin/admin_actions.h"
#include "csv/csv_writer.h"
#include "storage/backups.h"
#include "storage/db.h"
#include "storage/schema.h"
#include "support/fakes.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

using namespace tempiro;

namespace {

struct ReliabilityDiskFull : ::testing::Test {
    test::TempDir dir;
    std::string mnt;
    bool mounted = false;

    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "not root: cannot mount a small file system";
        mnt = dir.file("small");
        g_mkdir(mnt.c_str(), 0755);
        if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1536k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        mounted = true;
    }
    void TearDown() override {
        if (mounted) umount2(mnt.c_str(), MNT_DETACH);
    }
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
        for (int i = 0; i < 9000; ++i)
            db.execute("INSERT INTO run_log (finished_at, step_label) VALUES (?, ?)",
                       {i, std::string(100, 'x')});
        ASSERT_TRUE(t.commit());
    }
    db.execute("VACUUM");
    const std::string dump_before =
        db.query_text("SELECT group_concat(id || ':' || step_label) FROM run_log");

    dialogs
        .expect("Sauvegarde impossible",
                "La sauvegarde automatique a échoué.\nContinuer la "
                "réinitialisation SANS sauvegarde ?",
                Answer::No, Buttons::YesNo, Icon::Warning)
        .with_default(Answer::No);
    EXPECT_FALSE(
        backup_before_operation(db, dialogs, database, clock.wall(), "la réinitialisation", quiet));
    dialogs.verify_all_answered();
    EXPECT_EQ(automatic_backup(db, database, clock.wall(), "remplacement scenario"), "");

    for (const auto& name : files_in(mnt + "/backups"))
        ADD_FAILURE() << "left in the backups folder: " << name;
    for (const auto& name : files_in(mnt))
        EXPECT_TRUE(name == "Tempiro.db" || name == "backups") << "left behind: " << name;
    EXPECT_EQ(db.query_text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.query_text("SELECT group_concat(id || ':' || step_label) FROM run_log"),
              dump_before);
}

TEST_F(ReliabilityDiskFull, CsvExportFailsWithoutHalfAFile) {
    const std::string target = mnt + "/Export.csv";
    test::write_file(target, "previous export\r\n");
    auto file = create_csv_file(target);
    ASSERT_TRUE(file.has_value());
    const std::string line(200, 'a');
    for (int i = 0; i < 20000; ++i)
        write_csv_line(*file, line); // 4 MB into 1.5 MB
    EXPECT_FALSE(finish_csv_file(*file));
    EXPECT_EQ(test::read_file(target), "previous export\r\n");
    for (const auto& name : files_in(mnt))
        EXPECT_EQ(name, "Export.csv") << "left behind";
}
