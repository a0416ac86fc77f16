/*
 * Puts CSV files in a temporary folder, imports them into a test database, and checks the
 * counters, the French messages and the rows left behind. Most tests call put, then run, then read
 * the fixture's single result and query the tables. Runs within one test share the folder and the
 * database, so a later run depends on the fingerprints and values an earlier one stored. The
 * Reimport tests go through the confirmed operation instead, with its dialogs scripted before the
 * call.
 */
#include "csv/resources_import.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

#include "app/context.h"
#include "app/startup.h"
#include "csv/file_fingerprint.h"
#include "csv_fixture.h"
#include "knowledge/coefficients.h"
#include "scenarios/sequence_pool.h"
#include "storage/settings.h"
#include "support/admin_operation.h"

namespace tempiro::test {
namespace {

// There is no developer column, so the file's name has to supply the developer. 13:00 is 780 s,
// the longest time here, which the reimport test reads back.
const char* const kTimes = "Film;Dilution;ISO;Temps;Température\n"
                           "HP5 Plus;stock;400;7:30;20\n"
                           "HP5 Plus;1+1;400;13:00;20\n";
// Begins with the separator so that a test can put the file name straight in front of it.
const char* const kUnrecognised =
    " : type de fichier non reconnu (en-têtes attendus : voir Tempiro_Formats_CSV.md).";

struct Resources : CsvFixture {
    ResourceImportResult result;
    // With force off, a file already recorded with the same content is skipped; with keep on,
    // values changed by the user survive. The location is worked out from csv_arg at each call, so
    // a test can point it elsewhere between runs. Counters and messages describe the latest run
    // alone.
    void run(bool force = false, bool keep = true) {
        import_resources(db, clock, csv_location_of(csv_arg, places), force, keep, result);
    }
    // The second argument chooses the one-line start-up form; false gives the long report.
    std::string summary() { return resources_summary(result, true); }
};

TEST_F(Resources, RecordsEachImportedFile) {
    put("Ilford ID-11 .csv", kTimes);
    run();
    EXPECT_EQ(brief(result.Tally), "Files=1 TimesAdded=2");
    // The developer is the file's name without extension, trimmed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM dev_times t JOIN developers d ON d.id = t.developer_id "
                    "WHERE d.name = 'Ilford ID-11'"),
              2);
    // The record keeps the file name as it is on disk, blank before the extension included,
    // although the developer's name was trimmed.
    Stmt row(db, "SELECT file_name, fingerprint, imported, skipped, imported_at FROM "
                 "csv_imports");
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.text(0), "Ilford ID-11 .csv");
    EXPECT_EQ(row.text(1), file_fingerprint(csv + "/Ilford ID-11 .csv"));
    EXPECT_EQ(row.int64(2), 2);
    EXPECT_EQ(row.int64(3), 0);
    // The import was handed this same clock, so the stamp can be compared exactly.
    EXPECT_EQ(row.int64(4), clock.wall_s);
    EXPECT_FALSE(row.step());
}

TEST_F(Resources, StartUpSummaryNamesOnlyWhatChanged) {
    AppContext ctx{sv}; // the start-up tells the import on the main display
    ctx.places = places;
    ctx.args.csv = csv_arg;
    put("HP5.csv", kTimes);
    startup_load(ctx);
    // The wording counts individual times, not files: one file with two lines gives 2.
    EXPECT_EQ(ctx.timer.status.text, "Import auto : 2 temps, 0 suite(s), 0 coefficient(s)");

    startup_load(ctx); // the one file is unchanged: nothing to say
    // An empty text also shows that the message of the first start does not linger in the status.
    EXPECT_EQ(ctx.timer.status.text, "");

    put("Rodinal.csv", "Film;Dilution;ISO;Temps;Température\nHP5 Plus;1+25;400;6:00;20\n"
                       "HP5 Plus;1+50;400;0:00;20\n");
    startup_load(ctx);
    // Only Rodinal.csv is read: 1+25 is added, and 1+50 with 0:00 is counted apart as a zero time,
    // not as a failed file.
    EXPECT_EQ(ctx.timer.status.text,
              "Import auto : 1 temps, 0 suite(s), 0 coefficient(s) (1 ligne(s) à temps nul "
              "ignorée(s))");

    // The added line changes the fingerprint, so the whole file is read again: its two old lines
    // are found unchanged and only the third is added. Rodinal.csv is the one skipped, hence
    // Unchanged=1 out of CsvCount=2.
    put("HP5.csv", std::string(kTimes) + "HP5 Plus;1+3;400;20:00;20\n"); // one byte is enough
    run();
    EXPECT_EQ(brief(result.Tally), "Files=1 TimesAdded=1 TimesUnchanged=2");
    EXPECT_EQ(result.Unchanged, 1);
    EXPECT_EQ(result.CsvCount, 2);
}

// A file is skipped only if it is known under its own name. b.csv is therefore read although its
// bytes match a.csv, but its developer column says D-76 again, so the time already exists and
// nothing is added.
TEST_F(Resources, SameFileUnderASecondNameImportsAgain) {
    const std::string file = "Révélateur;Film;Temps;Température\nD-76;Tri-X;6:45;20\n";
    put("a.csv", file);
    run();
    put("b.csv", file);
    run();
    EXPECT_EQ(brief(result.Tally), "Files=1 TimesUnchanged=1");
    EXPECT_EQ(result.Unchanged, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM csv_imports"), 2);
}

// A failed file gets no row in csv_imports, so nothing marks it as done and the next run tries it
// again. The first pass imports the two times of data.CSV; the second skips that file, reports 0
// times and repeats the failure.
TEST_F(Resources, FailedFilesAreTriedAtEveryStart) {
    put("notes.csv", "Film;Dilution\nHP5;1+1\n");
    // The dot file is left out even of CsvCount, while the upper-case extension below is accepted:
    // two files are seen, not three.
    put(".hidden.csv", kTimes);
    put("data.CSV", kTimes);
    for (int start = 0; start < 2; ++start) {
        run();
        EXPECT_EQ(result.CsvCount, 2);
        EXPECT_EQ(result.Tally.FilesFailed, 1);
        // One line on the second pass too: messages do not pile up from run to run.
        EXPECT_EQ(result.Tally.Errors, std::string("notes.csv") + kUnrecognised + "\n");
        EXPECT_EQ(summary(), start == 0 ? "Import auto : 2 temps, 0 suite(s), 0 coefficient(s), "
                                          "1 fichier(s) non importé(s)"
                                        : "Import auto : 0 temps, 0 suite(s), 0 coefficient(s), "
                                          "1 fichier(s) non importé(s)");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM csv_imports"), 1); // data.CSV only
    EXPECT_EQ(count("SELECT COUNT(*) FROM csv_imports WHERE file_name = 'data.CSV'"), 1);
}

TEST_F(Resources, TimesFileWithoutADeveloperName) {
    // The name trims to nothing: no developer to give the lines to.
    put(" .csv", kTimes);
    run();
    // Files includes the failed ones, so one refused file gives 1 in both counters.
    EXPECT_EQ(brief(result.Tally), "Files=1 FilesFailed=1");
    EXPECT_EQ(result.Tally.Errors, " .csv : fichier illisible.\n");
    EXPECT_EQ(count("SELECT COUNT(*) FROM csv_imports"), 0);
}

// A missing folder and an empty one both produce no text in either form; FolderExists alone tells
// them apart. Folder is filled in even when nothing is there, so that a caller can name the path.
TEST_F(Resources, MissingOrEmptyFolderSaysNothing) {
    csv_arg = dir.file("missing");
    run();
    EXPECT_FALSE(result.FolderExists);
    EXPECT_EQ(result.Folder, dir.file("missing"));
    EXPECT_EQ(summary(), "");
    EXPECT_EQ(resources_summary(result, false), "");
    csv_arg = csv;
    run();
    EXPECT_TRUE(result.FolderExists);
    EXPECT_EQ(summary(), "");
    EXPECT_EQ(resources_summary(result, false), "");
}

TEST_F(Resources, TimesThenCoefficientsThenTheRest) {
    // Sorted by name the sequences and the unrecognised file come first; the
    // messages tell the order in which the files were really imported.
    put("0-unknown.csv", "Hello;World\n");
    put("1-suites.csv", "Suite;Étape;Durée\nS;;1\nS;Fix;5\n");
    put("2-coeff.csv", "Révélateur;Temp_pct_par_C\nZed;99\nZed;8\n");
    put("3-Zed.csv", "Film;Temps;Température\nHP5;7;20\n");
    run();
    EXPECT_EQ(result.Tally.Errors,
              "Coefficients : ligne 2 ignorée (valeurs absentes ou hors limites).\n"
              "0-unknown.csv" +
                  std::string(kUnrecognised) + "\n" +
                  "Suites : ligne 2 ignorée (nom, étape ou durée illisible).\n");
    // The unrecognised file is part of the four. A refused line does not make its file a failed
    // one, so FilesFailed stays at 1.
    EXPECT_EQ(brief(result.Tally), "Files=4 TimesAdded=1 CoeffUpdated=1 SeqAdded=1 FilesFailed=1");
    // The report names each file in the order of the import, with the text
    // of every refused line.
    EXPECT_EQ(import_report_text(result.Tally),
              "3-Zed.csv : 1 temps ajouté(s), 0 mis à jour, 0 inchangé(s).\n"
              "2-coeff.csv : 1 coefficient(s) mis à jour.\n"
              "   Coefficients : ligne 2 ignorée (valeurs absentes ou hors limites) : « Zed;99 ».\n"
              "0-unknown.csv" +
                  std::string(kUnrecognised) +
                  "\n"
                  "1-suites.csv : 1 suite(s) ajoutée(s), 0 mise(s) à jour, 0 inchangée(s).\n"
                  "   Suites : ligne 2 ignorée (nom, étape ou durée illisible) : « S;;1 ».\n");
    EXPECT_DOUBLE_EQ(load_coefficients(db, "Zed").temp_coeff_pct, 8.0);
    // Files whose lines were rejected are still recorded; the failed one is not.
    EXPECT_EQ(count("SELECT COUNT(*) FROM csv_imports"), 3);
    // The imported column stays 0 although one coefficient was updated: coefficients are not
    // counted in it.
    EXPECT_EQ(count("SELECT imported FROM csv_imports WHERE file_name = '2-coeff.csv'"), 0);
}

// Three different values follow one another so that each check shows whose is in force: for the
// sequence 300 s from the first file, 420 s from the user, 240 s from the changed file.
TEST_F(Resources, KeepProtectsUserChangesAndForceWithKeepOffOverwrites) {
    put("Coefficients.csv", "Révélateur;Temp_pct_par_C\nD-76;8\n");
    put("Suites.csv", "Suite;Étape;Durée\nFix;Fixateur;5\n");
    run();
    ASSERT_EQ(brief(result.Tally), "Files=2 CoeffUpdated=1 SeqAdded=1");

    // The user edits both in the application, then the files change.
    DeveloperCoefficients mine = load_coefficients(db, "D-76");
    mine.temp_coeff_pct = 9;
    ASSERT_TRUE(save_coefficients(db, "D-76", mine));
    ASSERT_TRUE(rewrite_sequence(db, sequence_id("Fix"), {{"Fixateur", 420, KindOther, {}}}, true));
    // The contents have to differ from the first import, otherwise the files would be skipped by
    // fingerprint and the Kept counters would never be reached.
    put("Coefficients.csv", "Révélateur;Temp_pct_par_C\nD-76;6\n");
    put("Suites.csv", "Suite;Étape;Durée\nFix;Fixateur;4\n");
    run();
    EXPECT_EQ(brief(result.Tally), "Files=2 CoeffKept=1 SeqKept=1");
    EXPECT_DOUBLE_EQ(load_coefficients(db, "D-76").temp_coeff_pct, 9.0);
    EXPECT_EQ(steps_of("Fix")[0].DurationSec, 420);

    // The files are the same as in the previous run, so force is needed to have them read at all;
    // keep off then lets their values replace the user's.
    run(true, false);
    EXPECT_EQ(brief(result.Tally), "Files=2 CoeffUpdated=1 SeqUpdated=1");
    EXPECT_DOUBLE_EQ(load_coefficients(db, "D-76").temp_coeff_pct, 6.0);
    EXPECT_EQ(steps_of("Fix")[0].DurationSec, 240);
    // Overwriting also clears both user marks, so the rows count as imported values again.
    EXPECT_EQ(count("SELECT coeff_user FROM developers WHERE name = 'D-76'"), 0);
    EXPECT_EQ(count("SELECT user_modified FROM sequences WHERE name = 'Fix'"), 0);
}

TEST_F(Resources, BadFilesAreCountedReportedAndTheOthersStillImported) {
    put("a-empty.csv", "");
    std::string binary;
    // A fixed seed gives the same bytes at each run, since the standard defines the output of
    // mt19937.
    std::mt19937 rng(7);
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>(rng() & 0xFF);
    put("b-binary.csv", binary);
    put("c-header.csv", "Film;Dilution;ISO;Temps;Température\r\n");
    put("d-suites-header.csv", "Suite;Étape;Durée\n");
    // 50 MB of random fields, separators and line breaks.
    {
        // The enclosing block frees these 50 MB before the import starts.
        std::string random;
        random.reserve(50u << 20);
        const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789 ,.:+-\"é;;;;\n\n";
        // sizeof counts the closing NUL, so the last usable index is two less and no NUL is
        // picked. The two bytes of é are drawn separately, which leaves broken UTF-8 in the text.
        // The distribution may differ between standard libraries; the checks rely on the size
        // alone.
        std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
        // Stops at exactly 50 × 2^20 bytes, which the message below shows as 50,0 Mo.
        while (random.size() < (50u << 20))
            random += alphabet[pick(rng)];
        put("e-random.csv", random);
    }
    put("f-good.csv", kTimes);
    run();
    const ImportTally& t = result.Tally;
    // The two files holding nothing but a header are successes with no lines, so six files split
    // into three failed and three recorded.
    EXPECT_EQ(t.Files, 6);
    EXPECT_EQ(t.TimesAdded, 2);
    EXPECT_EQ(t.FilesFailed, 3); // empty, binary, random
    EXPECT_EQ(t.Errors.substr(0, t.Errors.find('\n') + 1),
              "a-empty.csv : fichier vide ou illisible.\n");
    EXPECT_NE(t.Errors.find("b-binary.csv" + std::string(kUnrecognised)), std::string::npos);
    // 50 MB is no file of the program's: refused before it is read.
    EXPECT_NE(t.Errors.find("e-random.csv : fichier trop grand (50,0 Mo ; 16,0 Mo au plus)."),
              std::string::npos);
    EXPECT_EQ(summary(), "Import auto : 2 temps, 0 suite(s), 0 coefficient(s), 3 fichier(s) non "
                         "importé(s)");
    const std::string report = resources_summary(result, false);
    // The leading line break checks that the count stands at the start of its own line.
    EXPECT_NE(report.find("\n3 fichier(s) non importé(s).\n"), std::string::npos);
    EXPECT_NE(report.find("a-empty.csv : fichier vide ou illisible.\n"), std::string::npos);
    // The header-only files and the good one are recorded.
    EXPECT_EQ(count("SELECT COUNT(*) FROM csv_imports"), 3);
}

TEST(TallyText, LongSummary) {
    ImportTally t;
    // With everything at zero, the ignored, kept and failed parts are left out, while added,
    // updated and unchanged are always written.
    EXPECT_EQ(tally_summary(t), "0 fichier(s) traité(s).\n\n"
                                "Développements : 0 ajouté(s), 0 mis à jour, 0 inchangé(s).\n"
                                "Coefficients : 0 mis à jour.\n"
                                "Suites : 0 ajoutée(s), 0 mise(s) à jour, 0 inchangée(s).\n");
    // The values are given by position, so adding or moving a field in ImportTally shifts those
    // after it. They come back in the text in nearly the same order; the seventh, 0, leaves no
    // trace there.
    t = {4, 1, 2, 3, 4, 5, 0, 6, 7, 8, 9, 10, 11, 2, "a.csv : fichier vide ou illisible.\n"};
    const std::string text =
        "4 fichier(s) traité(s).\n\n"
        "Développements : 1 ajouté(s), 2 mis à jour, 3 inchangé(s), 4 ignoré(s) (illisibles), "
        "5 à temps nul (ignorés).\n"
        "Coefficients : 6 mis à jour, 7 conservé(s) (modifiés dans l'application).\n"
        "Suites : 8 ajoutée(s), 9 mise(s) à jour, 10 inchangée(s), 11 conservée(s) (modifiées "
        "dans l'application).\n"
        "\n2 fichier(s) non importé(s).\n"
        "\na.csv : fichier vide ou illisible.\n";
    EXPECT_EQ(tally_summary(t), text);

    ResourceImportResult r;
    r.FolderExists = true;
    r.CsvCount = 7;
    r.Unchanged = 3;
    r.Tally = t;
    EXPECT_EQ(resources_summary(r, false),
              "3 fichier(s) inchangé(s) depuis le dernier import (ignorés).\n" + text);
    // The short form adds new and updated together: 1 + 2 = 3 times, 8 + 9 = 17 sequences.
    // Unchanged and kept ones are left out, and so is the count of skipped files.
    EXPECT_EQ(resources_summary(r, true), "Import auto : 3 temps, 17 suite(s), 6 coefficient(s) "
                                          "(5 ligne(s) à temps nul ignorée(s)), 2 fichier(s) non "
                                          "importé(s)");
    // At zero the line about skipped files disappears entirely instead of showing a 0.
    r.Unchanged = 0;
    EXPECT_EQ(resources_summary(r, false), text);
}

struct Reimport : Resources {
    // Initialised after the Resources base, so the reference it receives is to a base already
    // built.
    RecordingHost status{*this};
    // Names the default folder csv, so it fits only the tests that leave csv_arg alone;
    // MissingFolder builds its own text.
    std::string question() {
        return "Réimporte TOUS les fichiers .csv du dossier de ressources :\n" + csv +
               "\n\nLes temps, suites et coefficients de même nom seront remis aux valeurs des "
               "fichiers\n(vos corrections manuelles de ces lignes seront écrasées), sauf les "
               "temps que vous avez\nsaisis ou modifiés, qui sont conservés. Continuer ?";
    }
    // Looks in the temporary folder itself, not in the CSV folder below it. If the folder can't be
    // opened the count is 0. The names belong to the GDir and must not be freed or used after
    // g_dir_close.
    int backups() {
        int n = 0;
        if (GDir* d = g_dir_open(dir.path.c_str(), 0, nullptr)) {
            while (const char* name = g_dir_read_name(d))
                if (std::string(name).find("_backup_") != std::string::npos) ++n;
            g_dir_close(d);
        }
        return n;
    }
};

TEST_F(Reimport, RefusedDoesNothing) {
    put("HP5.csv", kTimes);
    // The dialog has to be scripted before the call that opens it. The default answer is checked
    // as well: No, because the action overwrites data.
    dialogs
        .expect("Réimporter les ressources", question(), Answer::No, Buttons::YesNo, Icon::Warning)
        .with_default(Answer::No);
    EXPECT_FALSE(
        reimport_resources(admin_operation_of(*this, status), csv_location_of(csv_arg, places)));
    dialogs.verify_all_answered();
    EXPECT_EQ(count("SELECT COUNT(*) FROM dev_times"), 0);
    // No backup either: it is made only once the user has agreed.
    EXPECT_EQ(backups(), 0);
}

TEST_F(Reimport, ImportsUnchangedFilesAndOverwritesUserChanges) {
    put("HP5.csv", kTimes);
    put("Suites.csv", "Suite;Étape;Durée\nFix;Fixateur;5\n");
    // Records both fingerprints first, so the files count as unchanged and the reimport has to
    // force its way past them.
    run();
    ASSERT_TRUE(rewrite_sequence(db, sequence_id("Fix"), {{"Fixateur", 420, KindOther, {}}}, true));
    // Touches the duration alone and not the mark of a user's entry, so both rows remain open to
    // overwriting, unlike times the user typed in.
    db.execute("UPDATE dev_times SET duration_sec = 999");

    // Two dialogs come in this order: the question, then the report, whose end lists each file in
    // the order of import.
    dialogs.expect("Réimporter les ressources", question(), Answer::Yes, Buttons::YesNo,
                   Icon::Warning);
    dialogs.expect("Réimporter les ressources",
                   "Dossier : " + csv +
                       "\n\n2 fichier(s) traité(s).\n\n"
                       "Développements : 0 ajouté(s), 2 mis à jour, 0 inchangé(s).\n"
                       "Coefficients : 0 mis à jour.\n"
                       "Suites : 0 ajoutée(s), 1 mise(s) à jour, 0 inchangée(s).\n"
                       "\nHP5.csv : 0 temps ajouté(s), 2 mis à jour, 0 inchangé(s).\n"
                       "Suites.csv : 0 suite(s) ajoutée(s), 1 mise(s) à jour, 0 inchangée(s).\n",
                   Answer::Ok, Buttons::Ok, Icon::Information);
    EXPECT_TRUE(
        reimport_resources(admin_operation_of(*this, status), csv_location_of(csv_arg, places)));
    dialogs.verify_all_answered();
    EXPECT_EQ(status.last(), "Ressources réimportées : 2 temps, 1 suite(s).");
    EXPECT_EQ(backups(), 1);
    EXPECT_EQ(steps_of("Fix")[0].DurationSec, 300);
    // A maximum of 780 shows that neither row still holds 999.
    EXPECT_EQ(count("SELECT MAX(duration_sec) FROM dev_times"), 780);
}

// The folder is checked only after the user has answered Yes, so the question appears even for a
// missing one. The result is false despite the consent, because nothing was imported.
TEST_F(Reimport, MissingFolder) {
    csv_arg = dir.file("missing");
    const std::string q = "Réimporte TOUS les fichiers .csv du dossier de ressources :\n" +
                          csv_arg +
                          "\n\nLes temps, suites et coefficients de même nom seront remis aux "
                          "valeurs des fichiers\n(vos corrections manuelles de ces lignes seront "
                          "écrasées), sauf les temps que vous avez\nsaisis ou modifiés, qui sont "
                          "conservés. Continuer ?";
    dialogs.expect("Réimporter les ressources", q, Answer::Yes, Buttons::YesNo, Icon::Warning);
    dialogs.expect("Réimporter les ressources",
                   "Dossier introuvable :\n" + csv_arg +
                       "\n\nCréez-le et déposez-y vos fichiers .csv.",
                   Answer::Ok, Buttons::Ok, Icon::Warning);
    EXPECT_FALSE(
        reimport_resources(admin_operation_of(*this, status), csv_location_of(csv_arg, places)));
    dialogs.verify_all_answered();
}

} // namespace
} // namespace tempiro::test
