// The start-up and shut-down sequence, headless.
#include <ctime>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/context.h"
#include "app/lock_file.h"
#include "app/startup.h"
#include "csv/resources_import.h"
#include "display/night_mode.h"
#include "storage/settings.h"
#include "support/fixtures.h"

using namespace tempiro;

namespace {

// A context whose database is not opened yet: start-up opens it.
struct Startup : ::testing::Test {
    test::TempDir dir;
    test::FakeClock clock;
    test::RecordingSounds sounds;
    test::RecordingProcesses processes;
    test::ScriptedDialogs dialogs;
    test::FakeWindows windows;
    test::RecordingKeepAwake awake;
    Db db;
    AppContext ctx{Services{db, clock, sounds, dialogs, windows, awake}};

    void SetUp() override {
        ctx.places.home = dir.path;
        ctx.places.data_folder = dir.path;
        ctx.places.database = dir.file("Tempiro.db");
        ctx.places.program_folder = dir.path;
    }
    std::string error_text() {
        return "Impossible d'ouvrir ou de créer la base SQLite :\n" + ctx.places.database.string();
    }
    void write_legacy() {
        Db raw;
        test::write_file(ctx.places.database, "");
        ASSERT_TRUE(raw.open_raw(ctx.places.database));
        raw.execute("CREATE TABLE steps (id INTEGER PRIMARY KEY, label TEXT)");
    }
};

} // namespace

TEST(ArchivePath, FolderStemAndLocalDate) {
    // 15 March 2024, 14:25:30 on the local wall clock.
    EXPECT_EQ(archive_path("/home/x/.local/share/Tempiro/Tempiro.db", 1710512730),
              "/home/x/.local/share/Tempiro/Tempiro_ancienne_20240315_142530.db");
    EXPECT_EQ(archive_path("base.sqlite", 1710512730), "base_ancienne_20240315_142530.db");
}

TEST_F(Startup, OlderFileArchivedOnYes) {
    write_legacy();
    std::string archive = dir.file("Tempiro_ancienne_20240315_142530.db");
    dialogs.expect("Timer labo photo",
                   "Cette base date d'une version précédente (sans agitation par étape) :\n" +
                       ctx.places.database.string() + "\n\nL'archiver sous :\n" + archive +
                       "\net créer une base neuve ?",
                   Answer::Yes, Buttons::YesNo, Icon::Warning);
    ASSERT_TRUE(startup_open_database(ctx));
    EXPECT_TRUE(g_file_test(archive.c_str(), G_FILE_TEST_EXISTS));
    EXPECT_EQ(ctx.sv.db.query_int("SELECT COUNT(*) FROM developments"), 1);
    EXPECT_TRUE(ctx.lock_held);
    shutdown(ctx);
}

TEST_F(Startup, OlderFileKeptOnNoAndTheProgramEnds) {
    write_legacy();
    std::string before = test::read_file(ctx.places.database);
    dialogs.expect_any("Timer labo photo", Answer::No, Buttons::YesNo, Icon::Warning);
    dialogs.expect("Timer labo photo", error_text(), Answer::Ok, Buttons::Ok, Icon::Error);
    EXPECT_FALSE(startup_open_database(ctx));
    EXPECT_EQ(test::read_file(ctx.places.database), before);
    EXPECT_FALSE(ctx.lock_held);
    EXPECT_FALSE(g_file_test(lock_path(ctx.places.database).c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(Startup, LiveLockAskedNoEndsAndLeavesItYesTakesIt) {
    test::write_file(lock_path(ctx.places.database), "someone else\n");
    const std::string question =
        "Cette base semble déjà utilisée par un autre programme :\n" +
        ctx.places.database.string() +
        "\n\nSi Tempiro s'est arrêté brutalement, vous pouvez continuer.\nSinon, fermez d'abord "
        "l'autre programme, sous peine de perdre des données.\n\nContinuer quand même ?";
    dialogs.expect("Timer labo photo", question, Answer::No, Buttons::YesNo, Icon::Warning);
    EXPECT_FALSE(startup_open_database(ctx));
    EXPECT_FALSE(ctx.sv.db.is_open());
    EXPECT_EQ(test::read_file(lock_path(ctx.places.database)), "someone else\n");

    dialogs.expect("Timer labo photo", question, Answer::Yes, Buttons::YesNo, Icon::Warning);
    ASSERT_TRUE(startup_open_database(ctx));
    EXPECT_TRUE(ctx.lock_held);
    EXPECT_NE(test::read_file(lock_path(ctx.places.database)), "someone else\n");
    shutdown(ctx);
    EXPECT_FALSE(g_file_test(lock_path(ctx.places.database).c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(Startup, ACrashedRunsLockIsTakenSilentlyALiveOneAsksNamingOnlyTempiro) {
    test::FakeProc proc(dir.file("proc"));
    ctx.timer.flags.proc_root = proc.root;
    const std::string lock = lock_path(ctx.places.database);
    const std::string body =
        "Tempiro\n1710512730\n/opt/t/tempiro\n4001\n" + std::string(test::FakeProc::kBoot) + "\n";
    test::write_file(lock, body); // fresh, and its writer is gone
    ASSERT_TRUE(startup_open_database(ctx));
    dialogs.verify_all_answered();
    EXPECT_EQ(read_lock_writer(lock).pid, getpid());
    shutdown(ctx);

    proc.add(4001, "tempiro", "/opt/t/tempiro");
    test::write_file(lock, body);
    dialogs.expect("Timer labo photo",
                   "Cette base est déjà ouverte par un autre Tempiro en cours d'exécution :\n" +
                       ctx.places.database.string() +
                       "\n\nFermez d'abord l'autre fenêtre de Tempiro, sous peine de perdre des "
                       "données.\n\nContinuer quand même ?",
                   Answer::No, Buttons::YesNo, Icon::Warning);
    EXPECT_FALSE(startup_open_database(ctx));
    EXPECT_EQ(test::read_file(lock), body);
    dialogs.verify_all_answered();
}

TEST_F(Startup, MissingFolderIsTheOpenError) {
    ctx.places.database = dir.file("nope/Tempiro.db");
    dialogs.expect("Timer labo photo", error_text(), Answer::Ok, Buttons::Ok, Icon::Error);
    EXPECT_FALSE(startup_open_database(ctx));
}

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
    EXPECT_EQ(read_setting_text(ctx.sv.db, settings::disclaimer_ack), "1");
    EXPECT_FALSE(ctx.display.night_mode);
    EXPECT_EQ(read_setting_text(ctx.sv.db, settings::night_mode, "0"), "0");
    EXPECT_TRUE(ctx.timer.flags.persistence_enabled);
    ctx.timer.flags.persistence_enabled = false;
    startup_after_window(ctx); // no second disclaimer
    shutdown(ctx);
}

TEST_F(Startup, TheDisclaimerOffersNightModeAndItIsRemembered) {
    ASSERT_TRUE(startup_open_database(ctx));
    startup_load(ctx);
    EXPECT_FALSE(ctx.display.night_mode);
    dialogs.expect("Timer labo photo", std::string(kDisclaimer) + kNightModeOffer, Answer::Yes,
                   Buttons::YesNo, Icon::Information);
    startup_after_window(ctx);
    dialogs.verify_all_answered();
    EXPECT_TRUE(ctx.display.night_mode);
    EXPECT_EQ(read_setting_text(ctx.sv.db, settings::night_mode), "1");
    ctx.display.night_mode = false;
    startup_load(ctx); // the next start
    EXPECT_TRUE(ctx.display.night_mode);
    toggle_night_mode(ctx.sv, ctx.timer, ctx.display);
    EXPECT_FALSE(ctx.display.night_mode);
    EXPECT_EQ(read_setting_text(ctx.sv.db, settings::night_mode), "0");
    EXPECT_EQ(ctx.timer.status.text, "Affichage normal rétabli (R pour l'affichage de nuit)");
    toggle_night_mode(ctx.sv, ctx.timer, ctx.display);
    EXPECT_EQ(ctx.timer.status.text,
              "Affichage de nuit : rouge seul (R pour revenir à l'affichage normal)");
    shutdown(ctx);
}

TEST_F(Startup, SettingsReadAtStart) {
    ASSERT_TRUE(startup_open_database(ctx));
    write_setting_text(ctx.sv.db, settings::mute_melody, "yes");
    write_setting(ctx.sv.db, settings::ui_scale, "1,5");
    startup_load(ctx);
    EXPECT_FALSE(ctx.timer.flags.muted);
    EXPECT_EQ(ctx.display.ui_scale_setting, "1,5");
    write_setting(ctx.sv.db, settings::mute_melody, true);
    startup_load(ctx);
    EXPECT_TRUE(ctx.timer.flags.muted);
    shutdown(ctx);
}

TEST_F(Startup, NoActiveScenario) {
    ASSERT_TRUE(startup_open_database(ctx));
    ctx.sv.db.execute("UPDATE developments SET active = 0");
    startup_load(ctx);
    EXPECT_EQ(ctx.timer.title, "Aucun scénario actif");
    EXPECT_TRUE(ctx.timer.steps.empty());
    EXPECT_FALSE(ctx.timer.flags.resume_pending);
    EXPECT_EQ(ctx.timer.status.text,
              "Aucun scénario actif : G pour gérer les scénarios, N pour en créer un.");
    shutdown(ctx);
}

TEST_F(Startup, SleepMessageOnceAfterThePass) {
    ASSERT_TRUE(startup_open_database(ctx));
    startup_load(ctx);
    ctx.timer.flags.slept_seconds = 600;
    timer_pass(ctx);
    EXPECT_EQ(ctx.timer.status.text, "L'ordinateur s'est mis en veille 10:00 : le décompte a été "
                                     "rattrapé, vérifiez vos temps");
    EXPECT_EQ(ctx.timer.flags.slept_seconds, 0);
    ctx.timer.status.text.clear();
    timer_pass(ctx);
    EXPECT_TRUE(ctx.timer.status.text.empty());
    shutdown(ctx);
}

// The start-up import names what it refused, after the disclaimer (never
// under it), and keeps the report for "Dernier import...".
TEST_F(Startup, ImportReportAfterTheDisclaimer) {
    const std::string csv = dir.file("csv");
    g_mkdir(csv.c_str(), 0755);
    test::write_file(csv + "/Xtol.csv", "Film;Dilution;ISO;Temps;Température\n"
                                        "HP5+;Stock;400;7:30;20\n"
                                        "FP4;Stock;125;25:99;20\n");
    test::write_file(csv + "/chart.csv", "Film;Dilution;ISO;Temps;Durée;Temp\n"
                                         "HP5+;Stock;400;7:30;8:00;20\n");
    ctx.args.csv = csv;
    ASSERT_TRUE(startup_open_database(ctx));
    startup_load(ctx);
    EXPECT_EQ(ctx.timer.status.text,
              "Import auto : 1 temps, 0 suite(s), 0 coefficient(s), 1 fichier(s) "
              "non importé(s)");
    const std::string report =
        "Dossier : " + csv +
        "\n\n2 fichier(s) traité(s).\n\n"
        "Développements : 1 ajouté(s), 0 mis à jour, 0 inchangé(s), 1 ignoré(s) (illisibles).\n"
        "Coefficients : 0 mis à jour.\n"
        "Suites : 0 ajoutée(s), 0 mise(s) à jour, 0 inchangée(s).\n"
        "\n1 fichier(s) non importé(s).\n"
        "\nchart.csv : fichier non importé : deux colonnes pour le temps (« Temps », « Durée ») : "
        "le fichier n'est pas lu, pour ne pas prendre l'une pour l'autre.\n"
        "Xtol.csv : 1 temps ajouté(s), 0 mis à jour, 0 inchangé(s), 1 ligne(s) non "
        "importée(s).\n"
        "   ligne 3 : « FP4;Stock;125;25:99;20 » : temps illisible (25:99).\n";
    dialogs
        .expect("Timer labo photo", std::string(kDisclaimer) + kNightModeOffer, Answer::No,
                Buttons::YesNo, Icon::Information)
        .expect("Import des fichiers CSV", report, Answer::Ok, Buttons::Ok, Icon::Warning);
    startup_after_window(ctx);
    dialogs.verify_all_answered();
    EXPECT_EQ(read_setting(ctx.sv.db, settings::last_import_report),
              "Import au démarrage\n\n" + report);

    // The next start: the chart failed and is tried again, Xtol is unchanged.
    startup_load(ctx);
    EXPECT_NE(ctx.import_report.find("1 fichier(s) inchangé(s) depuis le dernier import"),
              std::string::npos);
    EXPECT_NE(ctx.import_report.find("chart.csv : fichier non importé"), std::string::npos);
    EXPECT_EQ(ctx.import_report.find("Xtol.csv"), std::string::npos);
    shutdown(ctx);
}

TEST_F(Startup, AMistypedCsvFolderIsReported) {
    ctx.args.csv = dir.file("csvv");
    ASSERT_TRUE(startup_open_database(ctx));
    write_setting(ctx.sv.db, settings::disclaimer_ack, true);
    startup_load(ctx);
    EXPECT_EQ(ctx.timer.status.text, "Dossier CSV introuvable : " + ctx.args.csv);
    dialogs.expect("Import des fichiers CSV",
                   "Dossier des fichiers CSV introuvable :\n" + ctx.args.csv +
                       "\n\nAucun fichier n'a été importé. Vérifiez le chemin donné par csv= (ou "
                       "le dossier d'import réglé).",
                   Answer::Ok, Buttons::Ok, Icon::Warning);
    startup_after_window(ctx);
    dialogs.verify_all_answered();
    shutdown(ctx);
}

TEST_F(Startup, NothingToSayWhenEveryLineIsRead) {
    const std::string csv = dir.file("csv");
    g_mkdir(csv.c_str(), 0755);
    test::write_file(csv + "/Xtol.csv", "Film;Dilution;ISO;Temps;Température\n"
                                        "HP5+;Stock;400;7’30;20\n");
    ctx.args.csv = csv;
    ASSERT_TRUE(startup_open_database(ctx));
    write_setting(ctx.sv.db, settings::disclaimer_ack, true);
    startup_load(ctx);
    startup_after_window(ctx); // no dialog at all
    dialogs.verify_all_answered();
    EXPECT_NE(
        read_setting(ctx.sv.db, settings::last_import_report).find("Xtol.csv : 1 temps ajouté(s)"),
        std::string::npos);
    shutdown(ctx);
}
