// The start-up and shut-down sequence, headless.
#include <ctime>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/lock_file.h"
#include "app/startup.h"
#include "storage/settings.h"
#include "support/temp_dir.h"
#include "timer/night_mode.h"

using namespace tempiro;

namespace {

// A context whose database is not opened yet: start-up opens it.
struct Startup : ::testing::Test {
    // The folder has to outlive the context, whose database file lies in it; being declared first,
    // it is destroyed last.
    test::TempDir dir;
    test::FakeClock clock;
    test::RecordingSounds sounds;
    test::RecordingProcesses processes;
    test::ScriptedDialogs dialogs;
    test::FakeWindows windows;
    AppContext ctx{clock, sounds, processes, dialogs};

    void SetUp() override {
        ctx.paths.home = dir.path;
        ctx.paths.data_folder = dir.path;
        ctx.paths.database = dir.file("Tempiro.db");
        ctx.paths.program_folder = dir.path;
        // The context takes the windows as a pointer and not through its constructor, so it is set
        // here. The fixture owns the object, which is declared above ctx and therefore outlives
        // it.
        ctx.windows = &windows;
    }
    std::string error_text() {
        return "Impossible d'ouvrir ou de créer la base SQLite :\n" + ctx.paths.database;
    }
    // Builds the kind of base start-up must recognise as older: a steps table with an id and a
    // label, in a file that is otherwise an empty SQLite database.
    void write_legacy() {
        Db raw;
        test::write_file(ctx.paths.database, "");
        ASSERT_TRUE(raw.open_raw(ctx.paths.database));
        raw.execute("CREATE TABLE steps (id INTEGER PRIMARY KEY, label TEXT)");
    }
};

} // namespace

TEST(ArchivePath, FolderStemAndLocalDate) {
    // 15 March 2024, 14:25:30 on the local wall clock.
    EXPECT_EQ(archive_path("/home/x/.local/share/Tempiro/Tempiro.db", 1710512730),
              "/home/x/.local/share/Tempiro/Tempiro_ancienne_20240315_142530.db");
    // The folder part may be missing, and the archive ends in .db whatever the original extension
    // was.
    EXPECT_EQ(archive_path("base.sqlite", 1710512730), "base_ancienne_20240315_142530.db");
}

// On Yes the old file moves to the archive name, and the start goes on with a new base under the
// old path, holding the lock.
TEST_F(Startup, OlderFileArchivedOnYes) {
    write_legacy();
    std::string archive = dir.file("Tempiro_ancienne_20240315_142530.db");
    dialogs.expect("Timer labo photo",
                   "Cette base date d'une version précédente (sans agitation par étape) :\n" +
                       ctx.paths.database + "\n\nL'archiver sous :\n" + archive +
                       "\net créer une base neuve ?",
                   Answer::Yes, Buttons::YesNo, Icon::Warning);
    ASSERT_TRUE(startup_open_database(ctx));
    EXPECT_TRUE(g_file_test(archive.c_str(), G_FILE_TEST_EXISTS));
    // Counts the example scenario; on the older file this query would fail, as it has no
    // developments table.
    EXPECT_EQ(ctx.db.query_int("SELECT COUNT(*) FROM developments"), 1);
    EXPECT_TRUE(ctx.lock_held);
    shutdown(ctx);
}

// The two answers are used in order: No to the archive, then Ok to the open error that follows
// from it. The file is compared whole with its content from before the start.
TEST_F(Startup, OlderFileKeptOnNoAndTheProgramEnds) {
    write_legacy();
    std::string before = test::read_file(ctx.paths.database);
    dialogs.expect_any("Timer labo photo", Answer::No, Buttons::YesNo, Icon::Warning);
    dialogs.expect("Timer labo photo", error_text(), Answer::Ok, Buttons::Ok, Icon::Error);
    EXPECT_FALSE(startup_open_database(ctx));
    EXPECT_EQ(test::read_file(ctx.paths.database), before);
    EXPECT_FALSE(ctx.lock_held);
    EXPECT_FALSE(g_file_test(lock_path(ctx.paths.database).c_str(), G_FILE_TEST_EXISTS));
}

// After No the base is not open and the other program's lock keeps its text. After Yes the lock is
// rewritten, which makes it this run's own to remove at shutdown.
TEST_F(Startup, LiveLockAskedNoEndsAndLeavesItYesTakesIt) {
    test::write_file(lock_path(ctx.paths.database), "someone else\n");
    const std::string question =
        "Cette base semble déjà utilisée par un autre programme :\n" + ctx.paths.database +
        "\n\nSi Tempiro s'est arrêté brutalement, vous pouvez continuer.\nSinon, fermez d'abord "
        "l'autre programme, sous peine de perdre des données.\n\nContinuer quand même ?";
    dialogs.expect("Timer labo photo", question, Answer::No, Buttons::YesNo, Icon::Warning);
    EXPECT_FALSE(startup_open_database(ctx));
    EXPECT_FALSE(ctx.db.is_open());
    EXPECT_EQ(test::read_file(lock_path(ctx.paths.database)), "someone else\n");

    dialogs.expect("Timer labo photo", question, Answer::Yes, Buttons::YesNo, Icon::Warning);
    ASSERT_TRUE(startup_open_database(ctx));
    EXPECT_TRUE(ctx.lock_held);
    EXPECT_NE(test::read_file(lock_path(ctx.paths.database)), "someone else\n");
    shutdown(ctx);
    EXPECT_FALSE(g_file_test(lock_path(ctx.paths.database).c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(Startup, ACrashedRunsLockIsTakenSilentlyALiveOneAsksNamingOnlyTempiro) {
    test::FakeProc proc(dir.file("proc"));
    // Has to be set before the start, because the lock's writer is looked up under this root. It
    // is still empty of process 4001 in the first half, so that writer counts as gone.
    ctx.proc_root = proc.root;
    const std::string lock = lock_path(ctx.paths.database);
    const std::string body =
        "Tempiro\n1710512730\n/opt/t/tempiro\n4001\n" + std::string(test::FakeProc::kBoot) + "\n";
    test::write_file(lock, body); // fresh, and its writer is gone
    ASSERT_TRUE(startup_open_database(ctx));
    dialogs.verify_all_answered();
    EXPECT_EQ(read_lock_writer(lock).pid, getpid());
    shutdown(ctx);

    // The lock's text does not change between the halves; adding its writer to the fake processes
    // is what turns a silent start into a question.
    proc.add(4001, "tempiro", "/opt/t/tempiro");
    test::write_file(lock, body);
    dialogs.expect("Timer labo photo",
                   "Cette base est déjà ouverte par un autre Tempiro en cours d'exécution :\n" +
                       ctx.paths.database +
                       "\n\nFermez d'abord l'autre fenêtre de Tempiro, sous peine de perdre des "
                       "données.\n\nContinuer quand même ?",
                   Answer::No, Buttons::YesNo, Icon::Warning);
    EXPECT_FALSE(startup_open_database(ctx));
    EXPECT_EQ(test::read_file(lock), body);
    dialogs.verify_all_answered();
}

// The expected text is built after the path is changed, since it quotes the path that could not be
// opened.
TEST_F(Startup, MissingFolderIsTheOpenError) {
    ctx.paths.database = dir.file("nope/Tempiro.db");
    dialogs.expect("Timer labo photo", error_text(), Answer::Ok, Buttons::Ok, Icon::Error);
    EXPECT_FALSE(startup_open_database(ctx));
}

// The one dialog serves two ends: any answer acknowledges the disclaimer, while Yes or No decides
// about night mode alone.
TEST_F(Startup, DisclaimerOnceThenPersistenceOn) {
    ASSERT_TRUE(startup_open_database(ctx));
    startup_load(ctx);
    EXPECT_EQ(ctx.timer.title, "Développement N&B (exemple)");
    dialogs
        .expect("Timer labo photo", std::string(kDisclaimer) + kNightModeOffer, Answer::No,
                Buttons::YesNo, Icon::Information)
        .with_default(Answer::No);
    startup_after_window(ctx);
    dialogs.verify_all_answered();
    EXPECT_EQ(read_setting(ctx.db, "disclaimer_ack", ""), "1");
    EXPECT_FALSE(ctx.night_mode);
    EXPECT_EQ(read_setting(ctx.db, "night_mode", "0"), "0");
    EXPECT_TRUE(ctx.persistence_enabled);
    // Switched off again before a second pass that has no scripted answer left, so that pass
    // depends on the stored acknowledgement.
    ctx.persistence_enabled = false;
    startup_after_window(ctx); // no second disclaimer
    shutdown(ctx);
}

TEST_F(Startup, TheDisclaimerOffersNightModeAndItIsRemembered) {
    ASSERT_TRUE(startup_open_database(ctx));
    startup_load(ctx);
    EXPECT_FALSE(ctx.night_mode);
    dialogs.expect("Timer labo photo", std::string(kDisclaimer) + kNightModeOffer, Answer::Yes,
                   Buttons::YesNo, Icon::Information);
    startup_after_window(ctx);
    dialogs.verify_all_answered();
    EXPECT_TRUE(ctx.night_mode);
    EXPECT_EQ(read_setting(ctx.db, "night_mode", ""), "1");
    // Only the flag in memory is cleared; the load must restore it from the database, as a new run
    // would.
    ctx.night_mode = false;
    startup_load(ctx); // the next start
    EXPECT_TRUE(ctx.night_mode);
    toggle_night_mode(ctx);
    EXPECT_FALSE(ctx.night_mode);
    EXPECT_EQ(read_setting(ctx.db, "night_mode", ""), "0");
    EXPECT_EQ(ctx.status.text, "Affichage normal rétabli (R pour l'affichage de nuit)");
    toggle_night_mode(ctx);
    EXPECT_EQ(ctx.status.text,
              "Affichage de nuit : rouge seul (R pour revenir à l'affichage normal)");
    shutdown(ctx);
}

// Settings are stored as text. For the melody "1" means muted and "yes" does not, while the scale
// is handed on as typed, with its decimal comma.
TEST_F(Startup, SettingsReadAtStart) {
    ASSERT_TRUE(startup_open_database(ctx));
    write_setting(ctx.db, "mute_melody", "yes");
    write_setting(ctx.db, "ui_scale", "1,5");
    startup_load(ctx);
    EXPECT_FALSE(ctx.muted);
    EXPECT_EQ(ctx.ui_scale_setting, "1,5");
    write_setting(ctx.db, "mute_melody", "1");
    startup_load(ctx);
    EXPECT_TRUE(ctx.muted);
    shutdown(ctx);
}

// With no active scenario the load must still succeed and leave a consistent state: a title saying
// so, no steps and no run to resume.
TEST_F(Startup, NoActiveScenario) {
    ASSERT_TRUE(startup_open_database(ctx));
    ctx.db.execute("UPDATE developments SET active = 0");
    startup_load(ctx);
    EXPECT_EQ(ctx.timer.title, "Aucun scénario actif");
    EXPECT_TRUE(ctx.timer.steps.empty());
    EXPECT_FALSE(ctx.resume_pending);
    EXPECT_EQ(ctx.status.text,
              "Aucun scénario actif : G pour gérer les scénarios, N pour en créer un.");
    shutdown(ctx);
}

TEST_F(Startup, SleepMessageOnceAfterThePass) {
    ASSERT_TRUE(startup_open_database(ctx));
    startup_load(ctx);
    // 600 seconds appear in the message as 10:00, in minutes and seconds. The pass that reports
    // them also resets the count, so the next pass stays silent.
    ctx.slept_seconds = 600;
    timer_pass(ctx);
    EXPECT_EQ(ctx.status.text, "L'ordinateur s'est mis en veille 10:00 : le décompte a été "
                               "rattrapé, vérifiez vos temps");
    EXPECT_EQ(ctx.slept_seconds, 0);
    // Without this the text from the first pass would still be there, and the last check could not
    // show that nothing new was said.
    ctx.status.text.clear();
    timer_pass(ctx);
    EXPECT_TRUE(ctx.status.text.empty());
    shutdown(ctx);
}
