/*
 * Drives the export of times, coefficients and sequences to a dated CSV folder, and the import of
 * such a folder, with scripted answers to the dialogs. Most tests fill the database, export it,
 * then import into the same database or a fresh one and compare dumps, tallies and the last status
 * line. Expected dialogs are queued before the call that opens them, and verify_all_answered then
 * requires that none is left over. Where no question matters, import_typed_folder is called
 * directly.
 */
#include "csv/reference_folder.h"

#include <gtest/gtest.h>

#include "csv/resources_import.h"
#include "csv_fixture.h"
#include "knowledge/coefficients.h"
#include "knowledge/dev_time_store.h"
#include "scenarios/sequence_pool.h"
#include "storage/scenario_reads.h"
#include "support/admin_operation.h"

namespace tempiro::test {
namespace {

using enum AgitationMode;

// The dialogs are matched against these texts, so a change of wording in the application needs the
// same change here.
const char* const kExportChooser = "Dossier où créer l'export (un sous-dossier daté sera créé)";
const char* const kImportChooser =
    "Dossier contenant les CSV (développements, coefficients, suites)";
const char* const kImportQuestion =
    "Fusion par nom : rien n'est supprimé, les lignes nouvelles sont ajoutées,\nles lignes "
    "existantes sont mises à jour.\n\nOui : les suites et coefficients modifiés dans "
    "l'application sont aussi REMPLACÉS\nNon : ces suites et coefficients modifiés sont "
    "conservés\nAnnuler : ne rien importer";

// The export names its folder after the current time, so the fixed path below holds only while the
// test clock stands at 2024-03-15 14:25:30.
struct ReferenceFolder : CsvFixture {
    RecordingHost status{*this};
    const std::string exported = dir.file("Tempiro_dev_suites_20240315_142530");

    // Saves a new line: it passes id 0 and expects a positive id back. A failed ASSERT ends only
    // this helper, not the test that called it.
    void line(const std::string& developer, const std::string& film, const std::string& dilution,
              const std::string& iso, double temperature, int seconds) {
        DevTimeLine l;
        l.developer = developer;
        l.film = film;
        l.dilution = dilution;
        l.iso = iso;
        l.temperature_c = temperature;
        l.duration_sec = seconds;
        ASSERT_GT(save_line(db, 0, l), 0);
    }
    // The counts expected below come from this data: four times, coefficients for D-76 and
    // Rodinal, and two sequences that have steps. A row added here changes the dialog texts,
    // tallies and status lines of the tests.
    void fill() {
        line("D-76", "Tri-X 400", "stock", "400", 20, 405);
        line("D-76", "Tri-X 400", "1+1", "400", 20, 585);
        // The quotes, the semicolon and the half degree must come back unchanged from the CSV
        // files.
        line("Rodinal", "APX \"100\"", "1+25; agitation douce", "100", 20.5, 480);
        line("Ilfotec DD-X", "HP5 Plus", "1+4", "800", 24, 600);
        DeveloperCoefficients k = default_coefficients();
        k.temp_coeff_pct = 8.5;
        k.auto_corr = false;
        ASSERT_TRUE(save_coefficients(db, "Rodinal", k)); // the user's
        // Written in SQL to leave coeff_user at 0, so D-76 has its own push factor without
        // counting as changed by the user. That is why the import that keeps changes reports one
        // set kept, Rodinal's, and not two.
        db.execute("UPDATE developers SET push_factor = 1.4, coeff_user = 0 WHERE name = "
                   "'D-76'");
        ASSERT_GT(create_sequence(
                      db, "Arrêt + Fixateur",
                      {{"Bain d'arrêt", 30, KindOther, AgitationPlan::make(Continuous, 0, 0, 0, 0)},
                       {"Fixateur", 300, KindOther, AgitationPlan::make(Scheduled, 60, 60, 10, 0)},
                       {"Lavage", 5400, KindOther, {}}},
                      true),
                  0);
        ASSERT_GT(create_sequence(db, "C-41 ; kit",
                                  {{"Révélateur \"C-41\"", 195, KindOther,
                                    AgitationPlan::make(Scheduled, 30, 30, 5, 90)},
                                   {"Blanchiment-fixage", 360, KindOther, {}}},
                                  false),
                  0);
        // A sequence without steps is not among the two that the imports count.
        ASSERT_GT(create_sequence(db, "Vide", {}, false), 0);
    }
    void export_folder() {
        expect_folder(dialogs, kExportChooser, dir.path);
        dialogs.expect("Export terminé",
                       "3 fichier(s) CSV créés dans :\n" + exported +
                           "\n\nRevelateurs.csv, Coefficients.csv et Suites.csv : à garder comme "
                           "sauvegarde,\nou à copier dans le dossier de ressources « csv ».",
                       Answer::Ok, Buttons::Ok, Icon::Information);
        export_dev_and_sequences(admin_operation_of(*this, status));
        dialogs.verify_all_answered();
    }
};

// The round trip must leave the database as it was. Answering No keeps Rodinal's coefficients, and
// everything else in the files equals what is stored, so the four times and two sequences count as
// unchanged and the dumps match.
TEST_F(ReferenceFolder, ExportThenImportWithKeepChangesNothing) {
    fill();
    export_folder();
    EXPECT_EQ(status.last(), "Développements et suites exportés vers " + exported);
    EXPECT_EQ(list_csv_files(exported),
              (std::vector<std::string>{"Coefficients.csv", "Revelateurs.csv", "Suites.csv"}));

    const std::string before = dump_database(db);
    expect_folder(dialogs, kImportChooser, exported);
    dialogs.expect("Importer développements + suites", kImportQuestion, Answer::No,
                   Buttons::YesNoCancel, Icon::Warning);
    dialogs.expect("Import terminé",
                   "3 fichier(s) traité(s).\n\n"
                   "Développements : 0 ajouté(s), 0 mis à jour, 4 inchangé(s).\n"
                   "Coefficients : 0 mis à jour, 1 conservé(s) (modifiés dans l'application).\n"
                   "Suites : 0 ajoutée(s), 0 mise(s) à jour, 2 inchangée(s).\n"
                   "\nRevelateurs.csv : 0 temps ajouté(s), 0 mis à jour, 4 inchangé(s).\n"
                   "Coefficients.csv : 0 coefficient(s) mis à jour, 1 conservé(s).\n"
                   "Suites.csv : 0 suite(s) ajoutée(s), 0 mise(s) à jour, 2 inchangée(s).\n",
                   Answer::Ok, Buttons::Ok, Icon::Information);
    EXPECT_TRUE(import_dev_and_sequences(admin_operation_of(*this, status)));
    dialogs.verify_all_answered();
    EXPECT_EQ(status.last(), "Import ciblé : 0 temps, 0 suite(s), 0 coefficient(s).");
    EXPECT_EQ(dump_database(db), before);
}

TEST_F(ReferenceFolder, ImportIntoAnEmptyDatabaseGivesTheSameData) {
    fill();
    export_folder();
    const std::string times = dump_database(db);

    // A second run on a fresh database takes the whole folder in.
    TempDir other;
    // Declared after the folder that holds its file, so it is destroyed before it.
    Db fresh;
    ASSERT_TRUE(open_database(fresh, other.file("fresh.db")).ok);
    ImportTally tally;
    ASSERT_TRUE(import_typed_folder(fresh, exported, true, tally));
    // Counts that stay at zero are left out of this text. The two coefficient updates are D-76 and
    // Rodinal; Ilfotec DD-X had none saved.
    EXPECT_EQ(brief(tally), "Files=3 TimesAdded=4 CoeffUpdated=2 SeqAdded=2");
    for (const char* name : {"Arrêt + Fixateur", "C-41 ; kit"}) {
        // Looked up by name in each database, as the ids need not agree.
        const std::int64_t here = db.query_int("SELECT id FROM sequences WHERE name = ?", {name});
        const std::int64_t there =
            fresh.query_int("SELECT id FROM sequences WHERE name = ?", {name});
        EXPECT_TRUE(same_steps(read_sequence_steps(fresh, there), read_sequence_steps(db, here)))
            << name;
    }
    for (const char* developer : {"D-76", "Rodinal", "Ilfotec DD-X"}) {
        const DeveloperCoefficients a = load_coefficients(db, developer);
        const DeveloperCoefficients b = load_coefficients(fresh, developer);
        EXPECT_DOUBLE_EQ(a.temp_coeff_pct, b.temp_coeff_pct) << developer;
        EXPECT_DOUBLE_EQ(a.push_factor, b.push_factor) << developer;
        EXPECT_EQ(a.auto_corr, b.auto_corr) << developer;
    }
    EXPECT_EQ(list_lines(fresh, "").size(), 4u);
}

// Both edits come after the export, so the folder holds the older values. Yes brings back the
// three steps in place of the single "Autre", and 8.5 in place of 3. Only these two count as
// updated; what already equals the files does not.
TEST_F(ReferenceFolder, YesReplacesWhatTheUserChanged) {
    fill();
    export_folder();
    ASSERT_TRUE(rewrite_sequence(db, sequence_id("Arrêt + Fixateur"),
                                 {{"Autre", 60, KindOther, {}}}, true));
    DeveloperCoefficients k = load_coefficients(db, "Rodinal");
    k.temp_coeff_pct = 3;
    ASSERT_TRUE(save_coefficients(db, "Rodinal", k));

    expect_folder(dialogs, kImportChooser, exported);
    dialogs.expect("Importer développements + suites", kImportQuestion, Answer::Yes,
                   Buttons::YesNoCancel, Icon::Warning);
    dialogs.expect_any("Import terminé", Answer::Ok, Buttons::Ok, Icon::Information);
    EXPECT_TRUE(import_dev_and_sequences(admin_operation_of(*this, status)));
    dialogs.verify_all_answered();
    EXPECT_EQ(status.last(), "Import ciblé : 0 temps, 1 suite(s), 1 coefficient(s).");
    EXPECT_EQ(steps_of("Arrêt + Fixateur").size(), 3u);
    EXPECT_DOUBLE_EQ(load_coefficients(db, "Rodinal").temp_coeff_pct, 8.5);
}

// Covers both ways out: no folder chosen, then Cancel at the question. Each returns false and
// leaves the database alone.
TEST_F(ReferenceFolder, CancelledOrClosedQuestionImportsNothingAndTakesNoBackup) {
    fill();
    export_folder();
    const std::string before = dump_database(db);
    expect_folder(dialogs, kImportChooser, std::nullopt);
    EXPECT_FALSE(import_dev_and_sequences(admin_operation_of(*this, status)));
    expect_folder(dialogs, kImportChooser, exported);
    dialogs.expect("Importer développements + suites", kImportQuestion, Answer::Cancel,
                   Buttons::YesNoCancel, Icon::Warning);
    EXPECT_FALSE(import_dev_and_sequences(admin_operation_of(*this, status)));
    dialogs.verify_all_answered();
    EXPECT_EQ(dump_database(db), before);
    // A backup would have replaced this message, as the unreadable folder's test shows.
    EXPECT_EQ(status.last(), "Développements et suites exportés vers " + exported);
    EXPECT_FALSE(
        g_file_test(dir.file("Tempiro_backup_20240315_142530.db").c_str(), G_FILE_TEST_EXISTS));
}

// The folder is read only after the question and the backup, so the import fails and returns false
// but the backup message remains. The direct call at the end fails too and leaves its tally empty.
TEST_F(ReferenceFolder, UnreadableFolder) {
    const std::string missing = dir.file("missing");
    expect_folder(dialogs, kImportChooser, missing);
    dialogs.expect("Importer développements + suites", kImportQuestion, Answer::No,
                   Buttons::YesNoCancel, Icon::Warning);
    dialogs.expect("Importer", "Dossier illisible :\n" + missing, Answer::Ok, Buttons::Ok,
                   Icon::Error);
    EXPECT_FALSE(import_dev_and_sequences(admin_operation_of(*this, status)));
    dialogs.verify_all_answered();
    // The backup was taken before the folder was read.
    EXPECT_EQ(status.last(),
              "Sauvegarde créée avant l'import : " + dir.file("Tempiro_backup_20240315_142530.db"));
    ImportTally tally;
    EXPECT_FALSE(import_typed_folder(db, missing, true, tally));
    EXPECT_EQ(brief(tally), "");
}

// A missing parent folder is reported and not created. Closing the chooser opens no further
// dialog. Neither case sets a status.
TEST_F(ReferenceFolder, ExportWithoutDatedFolderWritesNothing) {
    const std::string missing = dir.file("missing");
    expect_folder(dialogs, kExportChooser, missing);
    dialogs.expect("Exporter", "Impossible de créer le sous-dossier dans :\n" + missing, Answer::Ok,
                   Buttons::Ok, Icon::Error);
    export_dev_and_sequences(admin_operation_of(*this, status));
    expect_folder(dialogs, kExportChooser, std::nullopt);
    export_dev_and_sequences(admin_operation_of(*this, status));
    dialogs.verify_all_answered();
    EXPECT_EQ(status.last(), "");
    EXPECT_FALSE(g_file_test(missing.c_str(), G_FILE_TEST_EXISTS));
}

// The header decides what a file is, so names that say nothing still import. The .txt file has a
// valid times header but is not taken, which leaves three files. A file counts even when its only
// data line is refused, as in a.csv and b.csv.
TEST_F(ReferenceFolder, FolderImportGoesByTypeNotByName) {
    const std::string folder = dir.file("in");
    g_mkdir(folder.c_str(), 0755);
    write_file(folder + "/a.csv", "Suite;Étape;Durée\nS;;1\n");
    write_file(folder + "/b.csv", "Révélateur;Temp_pct_par_C\nZed;99\n");
    write_file(folder + "/c.csv", "Révélateur;Film;Temps;Température\nZed;HP5;7;20\n");
    write_file(folder + "/d.txt", "Film;Temps\nHP5;7\n");
    ImportTally tally;
    ASSERT_TRUE(import_typed_folder(db, folder, true, tally));
    EXPECT_EQ(brief(tally), "Files=3 TimesAdded=1");
    // The coefficient error comes first although a.csv, the sequence file, sorts before b.csv:
    // files are taken by import pass, times then coefficients then sequences. The 99 is out of
    // range, and the sequence line has an empty step name.
    EXPECT_EQ(tally.Errors, "Coefficients : ligne 2 ignorée (valeurs absentes ou hors limites).\n"
                            "Suites : ligne 2 ignorée (nom, étape ou durée illisible).\n");
    EXPECT_EQ(count("SELECT COUNT(*) FROM csv_imports"), 0); // no fingerprints here
}

} // namespace
} // namespace tempiro::test
