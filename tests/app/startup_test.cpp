// The start-up and shut-down sequence, headless.
#include <cstdio>
#include <ctime>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/context.h"
#include "app/lock_file.h"
#include "app/startup.h"
#include "csv/resources_import.h"
#include "display/night_mode.h"
#include "storage/backups.h"
#include "storage/schema.h"
#include "storage/settings.h"
#include "support/fixtures.h"
#include "timer/engine.h"
#include "timer/pending_writes.h"

using namespace tempiro;

namespace {

// A context whose database is not opened yet: start-up opens it.
struct Startup : ::testing::Test {
    // Declared first and so destroyed last: members go in reverse order, and the database and
    // context below may still have files open in this folder until then.
    test::TempDir dir;
    test::FakeClock clock;
    test::RecordingSounds sounds;
    test::RecordingProcesses processes;
    test::ScriptedDialogs dialogs;
    test::FakeWindows windows;
    test::RecordingKeepAwake awake;
    Db db;
    AppContext ctx{Services{db, clock, sounds, dialogs, windows, awake}};

    // The database is only named here, not created, so a test that adds no file goes through a
    // first start.
    void SetUp() override {
        ctx.places.home = dir.path;
        ctx.places.data_folder = dir.path;
        ctx.places.database = dir.file("Tempiro.db");
        ctx.places.program_folder = dir.path;
    }
    // Built from the path as it is at the call, so a test that changes the path must do so before
    // asking for this text.
    std::string error_text() {
        return "Impossible d'ouvrir ou de créer la base SQLite :\n" + ctx.places.database.string();
    }
    // An empty file is a valid empty SQLite database, so one raw statement makes it an older base:
    // a steps table that knows nothing of agitation. A failed assertion here returns from this
    // helper only.
    void write_legacy() {
        Db raw;
        test::write_file(ctx.places.database, "");
        ASSERT_TRUE(raw.open_raw(ctx.places.database));
        raw.execute("CREATE TABLE steps (id INTEGER PRIMARY KEY, label TEXT)");
    }
};

} // namespace

// The name is folder, stem, "_ancienne_", then the local date and time. 1710512730 is 14:25:30 in
// UTC, so the expected names hold where the local zone has no offset on that day.
TEST(ArchivePath, FolderStemAndLocalDate) {
    // 15 March 2024, 14:25:30 on the local wall clock.
    EXPECT_EQ(archive_path("/home/x/.local/share/Tempiro/Tempiro.db", 1710512730),
              "/home/x/.local/share/Tempiro/Tempiro_ancienne_20240315_142530.db");
    // A path without a folder gives a name without one, and the original extension gives way to
    // .db.
    EXPECT_EQ(archive_path("base.sqlite", 1710512730), "base_ancienne_20240315_142530.db");
}

// The question comes up inside startup_open_database, so its answer has to be scripted beforehand.
TEST_F(Startup, OlderFileArchivedOnYes) {
    write_legacy();
    // The name is matched to the second, so this test depends on the fake clock starting at
    // 1710512730, the time used in the ArchivePath test.
    std::string archive = dir.file("Tempiro_ancienne_20240315_142530.db");
    dialogs.expect("Timer labo photo",
                   "Cette base date d'une version précédente (sans agitation par étape) :\n" +
                       ctx.places.database.string() + "\n\nL'archiver sous :\n" + archive +
                       "\net créer une base neuve ?",
                   Answer::Yes, Buttons::YesNo, Icon::Warning);
    ASSERT_TRUE(startup_open_database(ctx));
    EXPECT_TRUE(g_file_test(archive.c_str(), G_FILE_TEST_EXISTS));
    // The row is the example scenario of a new base. The older file had no developments table, so
    // the count also tells which of the two files is open.
    EXPECT_EQ(ctx.sv.db.query_int("SELECT COUNT(*) FROM developments"), 1);
    EXPECT_TRUE(ctx.lock_held);
    shutdown(ctx);
}

// Refusing the archive leaves no usable base, so the ordinary open error follows as a second
// dialog and the start ends.
TEST_F(Startup, OlderFileKeptOnNoAndTheProgramEnds) {
    write_legacy();
    std::string before = test::read_file(ctx.places.database);
    dialogs.expect_any("Timer labo photo", Answer::No, Buttons::YesNo, Icon::Warning);
    dialogs.expect("Timer labo photo", error_text(), Answer::Ok, Buttons::Ok, Icon::Error);
    EXPECT_FALSE(startup_open_database(ctx));
    EXPECT_EQ(test::read_file(ctx.places.database), before);
    // A start that gives up must leave no lock, or the next one would find the base apparently in
    // use.
    EXPECT_FALSE(ctx.lock_held);
    EXPECT_FALSE(g_file_test(lock_path(ctx.places.database).c_str(), G_FILE_TEST_EXISTS));
}

// The lock names no Tempiro process, so the question speaks of some other program. Both answers
// are tried on the same context: a refused start must leave it fit for another attempt.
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

// The writer named in the lock decides here, not the age of the file: both halves write the same
// fresh lock, and what differs is whether process 4001 exists under the fake process root.
TEST_F(Startup, ACrashedRunsLockIsTakenSilentlyALiveOneAsksNamingOnlyTempiro) {
    test::FakeProc proc(dir.file("proc"));
    ctx.timer.flags.proc_root = proc.root;
    const std::string lock = lock_path(ctx.places.database);
    // Line by line: the program's name, the time of writing, the program's path, its process id,
    // and the boot value of FakeProc.
    const std::string body =
        "Tempiro\n1710512730\n/opt/t/tempiro\n4001\n" + std::string(test::FakeProc::kBoot) + "\n";
    test::write_file(lock, body); // fresh, and its writer is gone
    ASSERT_TRUE(startup_open_database(ctx));
    dialogs.verify_all_answered();
    // The lock now carries this test's own process id, so the silent start did take it over and
    // did not merely ignore it.
    EXPECT_EQ(read_lock_writer(lock).pid, getpid());
    shutdown(ctx);

    // Same process id and program path as in the lock's body, so its writer now counts as running.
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

// Nothing creates the folder "nope", so no file can be made in it. The path is changed before
// error_text is called because the message quotes it.
TEST_F(Startup, MissingFolderIsTheOpenError) {
    ctx.places.database = dir.file("nope/Tempiro.db");
    dialogs.expect("Timer labo photo", error_text(), Answer::Ok, Buttons::Ok, Icon::Error);
    EXPECT_FALSE(startup_open_database(ctx));
}

// Start-up runs in three steps: open, load, then what needs a window. Answering No refuses night
// mode only; the disclaimer still counts as acknowledged.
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
    // The fallback is "0" as well, so this holds whether a refusal writes 0 or leaves the setting
    // unwritten.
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
    // Clears the flag in memory only, so the next load has to bring it back from the stored "1".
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
    // Written as raw text, since the typed write below takes a boolean. "yes" does not count as
    // true, so the melody is not muted.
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

// Having no active row is a valid state, not an error: the load still gives a title, no steps,
// nothing to resume, and a status line with the keys that lead out of it.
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
    // Emptied so that a repeated message could be told from the one the first pass left.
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
    // "Temps" and "Durée" both name the time, so the whole file is turned down and its HP5+ row
    // counts neither as added nor as ignored.
    test::write_file(csv + "/chart.csv", "Film;Dilution;ISO;Temps;Durée;Temp\n"
                                         "HP5+;Stock;400;7:30;8:00;20\n");
    ctx.args.csv = csv;
    ASSERT_TRUE(startup_open_database(ctx));
    startup_load(ctx);
    EXPECT_EQ(ctx.timer.status.text,
              "Import auto : 1 temps, 0 suite(s), 0 coefficient(s), 1 fichier(s) "
              "non importé(s)");
    // The refused chart is among the 2 files processed, while the 1 added and 1 ignored both come
    // from Xtol.csv. chart.csv is listed first, so the order is not plain byte order, where
    // capitals come before small letters.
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
    // The import has already run in startup_load; its report waits in the context until there is a
    // window to show it over.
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
    // A refused file is not remembered as done, so it is read again at the next start, while an
    // imported one is passed over as long as it is unchanged and shows only in the count.
    EXPECT_NE(ctx.import_report.find("1 fichier(s) inchangé(s) depuis le dernier import"),
              std::string::npos);
    EXPECT_NE(ctx.import_report.find("chart.csv : fichier non importé"), std::string::npos);
    EXPECT_EQ(ctx.import_report.find("Xtol.csv"), std::string::npos);
    shutdown(ctx);
}

TEST_F(Startup, AMistypedCsvFolderIsReported) {
    ctx.args.csv = dir.file("csvv");
    ASSERT_TRUE(startup_open_database(ctx));
    // Acknowledged in advance, so that the import dialog is the only one to script.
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
    // The time is written with a typographic apostrophe, 7’30, and must be read as well as 7:30.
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

// What Escape asks, in each case; nothing when nothing is at stake.
TEST_F(Startup, TheQuitQuestionTellsTheTruth) {
    ASSERT_TRUE(startup_open_database(ctx));
    startup_load(ctx);
    // Set by hand because startup_after_window, which turns it on, is not called here; it would
    // show the disclaimer first.
    ctx.timer.flags.persistence_enabled = true;
    EXPECT_EQ(quit_question(ctx), "");
    start_or_pause(ctx.sv, ctx.timer);
    EXPECT_EQ(quit_question(ctx), "Un décompte est en cours. Quitter quand même ?\n\nIl pourra "
                                  "être repris au prochain lancement.");

    // The base refuses the state (a full disk): kept beside it, and said.
    ctx.sv.db.execute("CREATE TEMP TRIGGER full BEFORE INSERT ON run_steps "
                      "BEGIN SELECT RAISE(ABORT, 'full'); END");
    // Changing the selection saves the run, and this save is the one the trigger aborts. The
    // trigger is temporary, so it belongs to this connection and does not enter the base file.
    move_selection(ctx.sv, ctx.timer, +1);
    const std::string journal = journal_path(ctx.places.database);
    EXPECT_EQ(quit_question(ctx),
              "Un décompte est en cours. Quitter quand même ?\n\nPas encore enregistré (la base "
              "refuse l'écriture) : l'état du décompte.\nC'est gardé à part, dans :\n" +
                  journal +
                  "\net sera enregistré au prochain lancement.\n\nIl pourra être repris au "
                  "prochain lancement.");
    // With the trigger gone the pending write must go through, so that the next case starts with
    // nothing left over.
    ctx.sv.db.execute("DROP TRIGGER full");
    ASSERT_TRUE(write_pending(ctx.sv, ctx.timer));

    // The base removed under the run.
    ASSERT_EQ(g_remove(ctx.places.database.c_str()), 0);
    // Removing the file does not close the open connection; it is this pass, after the clock has
    // moved on, that finds the base gone from its path.
    clock.advance_ms(1000);
    timer_pass(ctx);
    // The countdown is kept beside the base before the question says so.
    EXPECT_EQ(quit_question(ctx),
              "Un décompte est en cours. Quitter quand même ?\n\nLa base a disparu ou a été "
              "remplacée :\n" +
                  ctx.places.database.string() +
                  "\nPlus rien n'y est enregistré.\n\nPas encore enregistré (la base a disparu) : "
                  "l'état du décompte.\nC'est gardé à part, dans :\n" +
                  journal +
                  "\net sera enregistré au prochain lancement.\n\nIl pourra être repris au "
                  "prochain lancement.");
    // A paused run gets another opening, which names the step, and the closing sentence about
    // taking the countdown up again is dropped.
    pause_running(ctx.sv, ctx.timer); // a pause: kept beside the base
    EXPECT_EQ(quit_question(ctx),
              "Une séance est en cours : l'étape « Révélateur » est en pause.\n\nQuitter quand "
              "même ?\n\nLa base a disparu ou a été remplacée :\n" +
                  ctx.places.database.string() +
                  "\nPlus rien n'y est enregistré.\n\nPas encore enregistré (la "
                  "base a disparu) : l'état du décompte.\nC'est gardé à part, "
                  "dans :\n" +
                  journal + "\net sera enregistré au prochain lancement.");
    ctx.timer.flags.persistence_enabled = false;
    shutdown(ctx);
}

// The base is missing where one was used before: said, and its latest
// backup offered, before an empty one is made; the writes kept for it go
// into the base chosen.
struct VanishedBase : Startup {
    std::string backup;
    // Id of the scenario added in SetUp. A new base has no row with this id, so it tells the
    // restored base from an empty one.
    std::int64_t scenario = 0;
    // Leaves a backup holding one extra scenario, and no base file. The inner block ends the
    // connection before the file is removed. A failed assertion in SetUp keeps the test body from
    // running.
    void SetUp() override {
        Startup::SetUp();
        {
            Db used;
            ASSERT_TRUE(open_database(used, ctx.places.database).ok);
            used.execute("INSERT INTO developments (name) VALUES ('Tri-X maison')");
            scenario = used.last_insert_id();
            backup = automatic_backup(used, ctx.places.database, clock.wall_s, "remplacement");
            ASSERT_FALSE(backup.empty());
        }
        ASSERT_EQ(g_remove(ctx.places.database.c_str()), 0);
    }
    std::string question() const {
        return "La base est introuvable :\n" + ctx.places.database.string() +
               "\n\nUne base était pourtant utilisée à cet endroit.\n\nSa dernière sauvegarde, "
               "du " +
               backup_date() + " :\n" + backup +
               "\n\nOui : remettre cette sauvegarde en place (elle est copiée, et reste aussi "
               "dans les sauvegardes).\nNon : créer une base neuve et vide.\nAnnuler : quitter "
               "sans rien créer.";
    }
    // The question shows the backup file's own modification time, not the fake clock's, so the
    // backup must still exist when this is called. A file changed on 5 March 2024 at 9:07 gives
    // "05/03/2024 à 09:07".
    std::string backup_date() const {
        GStatBuf st;
        g_stat(backup.c_str(), &st);
        const WallParts p = wall_parts(st.st_mtime);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d à %02d:%02d", p.day, p.month, p.year, p.hour,
                      p.minute);
        return buf;
    }
};

TEST_F(VanishedBase, YesPutsTheLatestBackupBack) {
    dialogs.expect("Timer labo photo", question(), Answer::Yes, Buttons::YesNoCancel, Icon::Warning)
        .with_default(Answer::Yes);
    ASSERT_TRUE(startup_open_database(ctx));
    EXPECT_EQ(ctx.sv.db.query_text("SELECT name FROM developments WHERE id = ?", {scenario}),
              "Tri-X maison");
    EXPECT_TRUE(g_file_test(backup.c_str(), G_FILE_TEST_EXISTS)) << "the backup stays";
    shutdown(ctx);
}

// Cancel must leave no file behind, and the second start relies on it: the same question comes
// back because the base is still missing.
TEST_F(VanishedBase, NoMakesAnEmptyBaseAndCancelMakesNothing) {
    dialogs.expect("Timer labo photo", question(), Answer::Cancel, Buttons::YesNoCancel,
                   Icon::Warning);
    EXPECT_FALSE(startup_open_database(ctx));
    EXPECT_FALSE(g_file_test(ctx.places.database.c_str(), G_FILE_TEST_EXISTS));
    dialogs.expect("Timer labo photo", question(), Answer::No, Buttons::YesNoCancel, Icon::Warning);
    ASSERT_TRUE(startup_open_database(ctx));
    EXPECT_EQ(ctx.sv.db.query_int("SELECT COUNT(*) FROM developments WHERE id = ?", {scenario}), 0);
    shutdown(ctx);
}

// One kept write is followed all the way: put in the journal, announced in the question, added to
// the restored base, and the journal then removed.
TEST_F(VanishedBase, WhatTheVanishedBaseRefusedGoesIntoTheBackupPutBack) {
    PendingWrites kept;
    kept.generation = "g-vanished";
    StepEnd end;
    end.finished_at = clock.wall_s;
    end.scenario_id = scenario;
    end.scenario_name = "Tri-X maison";
    end.step_label = "Révélateur";
    end.chem_kind = "developer";
    end.duration_sec = 420;
    // Makes the end of this step count one film for the scenario, which is the 1 expected in
    // memo_films below.
    end.counts_film = true;
    end.last_sec = 420;
    kept.writes.emplace_back(end);
    test::write_file(journal_path(ctx.places.database), journal_text(kept));
    // The usual question is cut where the backup's paragraph begins, and the notice about the kept
    // writes goes in between.
    const std::string q = question();
    const std::string with_journal =
        q.substr(0, q.find("\n\nSa dernière")) +
        "\nDes écritures qu'elle avait refusées sont gardées à part ; elles seront ajoutées à la "
        "base choisie." +
        q.substr(q.find("\n\nSa dernière"));
    dialogs.expect("Timer labo photo", with_journal, Answer::Yes, Buttons::YesNoCancel,
                   Icon::Warning);
    ASSERT_TRUE(startup_open_database(ctx));
    EXPECT_EQ(ctx.sv.db.query_int("SELECT COUNT(*) FROM run_log WHERE step_label = 'Révélateur'"),
              1);
    EXPECT_EQ(ctx.sv.db.query_int("SELECT memo_films FROM developments WHERE id = ?", {scenario}),
              1);
    EXPECT_FALSE(g_file_test(journal_path(ctx.places.database).c_str(), G_FILE_TEST_EXISTS));
    shutdown(ctx);
}

// The first start finds no trace of an earlier base and simply makes one; the second finds a
// journal whose base is gone, and has to ask.
TEST_F(Startup, AFirstStartAsksNothingAndWithoutABackupTheQuestionSaysSo) {
    ASSERT_TRUE(startup_open_database(ctx));
    dialogs.verify_all_answered();
    shutdown(ctx);
    ASSERT_EQ(g_remove(ctx.places.database.c_str()), 0);
    // A first line with no write after it is enough for the question to mention kept writes.
    test::write_file(journal_path(ctx.places.database), "Tempiro : écritures en attente 1\n");
    // With no backup to put back, the choice shrinks to Yes or No, and the default is No, which
    // creates nothing.
    dialogs
        .expect("Timer labo photo",
                "La base est introuvable :\n" + ctx.places.database.string() +
                    "\n\nUne base était pourtant utilisée à cet endroit.\nDes écritures "
                    "qu'elle avait refusées sont gardées à part ; elles seront ajoutées à la "
                    "base choisie.\n\nAucune sauvegarde n'a été trouvée dans le dossier « "
                    "backups ».\n\nCréer une base neuve et vide ?",
                Answer::No, Buttons::YesNo, Icon::Warning)
        .with_default(Answer::No);
    EXPECT_FALSE(startup_open_database(ctx));
    EXPECT_FALSE(g_file_test(ctx.places.database.c_str(), G_FILE_TEST_EXISTS));
}

// Night mode left on: the first question of the start-up (a live lock) is
// asked with the night mode already known, so that it opens red.
TEST_F(Startup, TheLockQuestionKnowsTheNightMode) {
    {
        Db first;
        ASSERT_TRUE(open_database(first, ctx.places.database).ok);
        write_setting(first, settings::night_mode, true);
    }
    test::write_file(lock_path(ctx.places.database), "someone else\n");
    // Filled in while the dialog is open. Reading the flag after the start has returned would not
    // tell whether it was known before the question.
    bool night_when_asked = false;
    dialogs.expect_any("Timer labo photo", Answer::No, Buttons::YesNo, Icon::Warning)
        .while_open([&] { night_when_asked = ctx.display.night_mode; });
    // The answer is No, so the setting must have been read from the base before the lock was
    // settled.
    EXPECT_FALSE(startup_open_database(ctx));
    EXPECT_TRUE(night_when_asked);
}
