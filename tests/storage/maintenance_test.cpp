/*
 * Runs the clean-up of orphan rows, the integrity report, compaction and the reset to sample data
 * against a real database, and checks what each leaves behind. A test queues the dialogs it
 * expects with the answers to give, then starts the operation through admin_operation_of, so the
 * queue has to be filled before the call. The outcome is read from three places: the return value,
 * the status lines recorded by the host, and the rows still in the database. Reset builds on the
 * Maintenance fixture and adds user rows, so that both a full wipe and a full rollback can be seen
 * in the table counts.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include "admin/admin_actions.h"
#include "storage/db.h"
#include "storage/maintenance.h"
#include "storage/settings.h"
#include "support/admin_operation.h"
#include "support/fixtures.h"

namespace tempiro::test {
namespace {

const char* const kCleanupQuestion =
    "Supprime les lignes qui ne sont plus rattachées à rien (étapes sans scénario, temps sans "
    "film, films sans temps...).\n\nCette opération est IRRÉVERSIBLE (une sauvegarde est créée "
    "avant). Continuer ?";
// The word to type has no accent, unlike the French text around it;
// WrongOrMissingWordChangesNothing checks that the accented spelling is refused.
const char* const kResetPrompt =
    "ATTENTION : TOUTES les tables seront vidées (temps, films, révélateurs, suites, scénarios, "
    "réglages) puis remplacées par les données d'exemple.\nOpération IRRÉVERSIBLE (une "
    "sauvegarde est créée avant).\n\nPour confirmer, tapez : REINITIALISER";

struct Maintenance : ServicesFixture {
    RecordingHost status{*this};
    // Refers into status, so it has to stay declared after it: members are initialised in
    // declaration order.
    std::vector<std::string>& statuses = status.statuses;
    // The name carries a time stamp, so the exact comparisons below hold only while the operations
    // see the same fixed time.
    const std::string backup = dir.file("Tempiro_backup_20240315_142530.db");

    std::int64_t count(const std::string& table) {
        // A table name cannot be bound as a parameter, hence the quoting into the text.
        return db.query_int("SELECT COUNT(*) FROM " + quote_identifier(table));
    }
    // A line of film F in developer D, kept by the clean-up.
    void add_good_line() {
        db.execute("INSERT INTO developers (name) VALUES ('D')");
        db.execute("INSERT INTO films (name) VALUES ('F')");
        // The literal ids 1 and 1 are right only if films and developers were empty before, so
        // this helper has to run before add_orphans.
        db.execute("INSERT INTO dev_times (film_id, developer_id, temperature_c, "
                   "duration_sec) VALUES (1, 1, 20, 600)");
    }
    // Rows that only a database with foreign keys off can hold.
    void add_orphans() {
        db.execute("PRAGMA foreign_keys = OFF");
        db.execute("INSERT INTO steps (development_id, label, duration_sec) "
                   "VALUES (999, 'Perdue', 60)");
        db.execute("INSERT INTO sequence_steps (sequence_id, label, duration_sec) "
                   "VALUES (999, 'Perdue', 60)");
        // Only the film is missing when add_good_line ran first: developer 1 is then D, who must
        // survive the loss of this line.
        db.execute("INSERT INTO dev_times (film_id, developer_id, temperature_c, "
                   "duration_sec) VALUES (999, 1, 20, 300)");
        // The scenario itself is sound, only its link is dead; the clean-up clears the link and
        // keeps the row.
        db.execute("INSERT INTO developments (name, dev_time_id) VALUES ('Lien perdu', 999)");
        db.execute("PRAGMA foreign_keys = ON");
        // The last two rows break no foreign key, they are merely unused, so they can go in with
        // the keys enforced.
        db.execute("INSERT INTO films (name) VALUES ('Sans temps')");
        // Having its own coefficient does not save an unused developer: the clean-up test expects
        // only D to remain.
        db.execute("INSERT INTO developers (name, temp_coeff_pct, coeff_user) "
                   "VALUES ('Seul', 9.5, 1)");
    }
};

TEST_F(Maintenance, CleanupRemovesOrphansAndReportsEachCount) {
    add_good_line();
    add_orphans();
    dialogs.expect("Nettoyer les orphelins", kCleanupQuestion, Answer::Yes, Buttons::YesNo,
                   Icon::Warning);
    // One row of each sort gives 6 in total: five rows deleted and one scenario updated, since a
    // link removed counts as a treated line too.
    dialogs.expect("Nettoyage terminé",
                   "Étapes de scénario orphelines : 1\n"
                   "Étapes de suite orphelines : 1\n"
                   "Temps sans film ou révélateur : 1\n"
                   "Scénarios liés à un temps disparu (lien retiré) : 1\n"
                   "Films sans aucun temps : 1\n"
                   "Révélateurs sans aucun temps : 1\n"
                   "\nTotal : 6 ligne(s) traitée(s).",
                   Answer::Ok, Buttons::Ok, Icon::Information);
    EXPECT_TRUE(clean_orphans(admin_operation_of(*this, status)));
    dialogs.verify_all_answered();

    EXPECT_EQ(statuses,
              std::vector<std::string>{"Sauvegarde créée avant le nettoyage : " + backup});
    EXPECT_TRUE(g_file_test(backup.c_str(), G_FILE_TEST_EXISTS));
    // A single name proves both halves at once: 'Sans temps' is gone and F, which has a time, is
    // kept.
    EXPECT_EQ(db.query_text("SELECT group_concat(name) FROM films"), "F");
    EXPECT_EQ(db.query_text("SELECT group_concat(name) FROM developers"), "D");
    EXPECT_EQ(count("dev_times"), 1);
    // The sample scenario, which never had a link, and 'Lien perdu', whose 999 became NULL.
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developments WHERE dev_time_id IS NULL"), 2);
    EXPECT_EQ(count("steps"), 4); // the sample scenario's
    EXPECT_EQ(count("sequence_steps"), 0);
}

TEST_F(Maintenance, CleanupRefusedChangesNothing) {
    add_orphans();
    // Refused outright, or the backup failed and the user declined.
    dialogs
        .expect("Nettoyer les orphelins", kCleanupQuestion, Answer::No, Buttons::YesNo,
                Icon::Warning)
        .with_default(Answer::No);
    EXPECT_FALSE(clean_orphans(admin_operation_of(*this, status)));
    // The backup works from this path, while db stays open on the real file. Pointing it at a file
    // that does not exist makes only the backup fail.
    places.database = dir.file("absente.db");
    dialogs.expect("Nettoyer les orphelins", kCleanupQuestion, Answer::Yes, Buttons::YesNo,
                   Icon::Warning);
    dialogs.expect("Sauvegarde impossible",
                   "La sauvegarde automatique a échoué.\nContinuer le nettoyage SANS "
                   "sauvegarde ?",
                   Answer::No, Buttons::YesNo, Icon::Warning);
    EXPECT_FALSE(clean_orphans(admin_operation_of(*this, status)));
    dialogs.verify_all_answered();
    // Four sample steps plus the orphan; the single film and developer below are the unused ones,
    // as add_good_line was not called.
    EXPECT_EQ(count("steps"), 5);
    EXPECT_EQ(count("films"), 1);
    EXPECT_EQ(count("developers"), 1);
}

TEST_F(Maintenance, AFailingCleanupStatementCountsZeroAndTheOthersRun) {
    add_orphans();
    // ABORT undoes only the statement that hit the trigger, so what the other clean-up statements
    // did stays in place.
    db.execute("CREATE TRIGGER keep_films BEFORE DELETE ON films "
               "BEGIN SELECT RAISE(ABORT, 'films protégés'); END");
    std::string report = run_orphan_cleanup(db);
    EXPECT_NE(report.find("Films sans aucun temps : 0\n"), std::string::npos) << report;
    // Without add_good_line, 'Seul' gets id 1, the very developer named by the stray time. It
    // counts as unused only if that time no longer counts when developers are examined, so the
    // order of the clean-up matters here.
    EXPECT_NE(report.find("Révélateurs sans aucun temps : 1\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Total : 5 ligne(s)"), std::string::npos) << report;
    // A count of 0 alone could mean nothing to remove; the trigger's message tells the failure
    // apart.
    EXPECT_EQ(db.last_error(), "films protégés");
    EXPECT_EQ(count("films"), 1);
}

TEST_F(Maintenance, IntegrityReport) {
    EXPECT_EQ(integrity_report(db), "Intégrité SQLite : ok \nClés étrangères : aucune violation.");
    dialogs.expect("Contrôle d'intégrité",
                   "Intégrité SQLite : ok \nClés étrangères : aucune violation.", Answer::Ok,
                   Buttons::Ok, Icon::Information);
    check_integrity(db, dialogs);
    dialogs.verify_all_answered();

    db.execute("PRAGMA foreign_keys = OFF");
    // Two rows more than the ten the report lists, to reach its limit.
    for (int i = 0; i < 12; ++i)
        db.execute("INSERT INTO steps (development_id, label, duration_sec) VALUES (99, 'x', 1)");
    // SQLite's own verdict stays "ok", as broken foreign keys are reported separately. The count
    // is the full 12, but the lines stop after ten: rowids 5 to 14 appear, 15 and 16 do not.
    std::string expected = "Intégrité SQLite : ok \nClés étrangères : 12 violation(s).";
    for (int rowid = 5; rowid < 15; ++rowid) // after the sample scenario's four steps
        expected += "\n  - table steps, rowid " + std::to_string(rowid) + " -> developments";
    EXPECT_EQ(integrity_report(db), expected);
}

TEST_F(Maintenance, IntegrityChecksThatCannotRunSaySo) {
    db.close();
    // Both halves must admit that they could not run, rather than pass for a clean result.
    EXPECT_EQ(integrity_report(db), "Intégrité SQLite : contrôle impossible (base non "
                                    "ouverte)\nClés étrangères : contrôle impossible (base "
                                    "non ouverte)");
}

TEST_F(Maintenance, Compaction) {
    EXPECT_TRUE(compact_database(admin_operation_of(*this, status)));
    EXPECT_EQ(statuses, std::vector<std::string>{"Base compactée."});

    Transaction t(db); // VACUUM cannot run inside one
    dialogs.expect("Compactage impossible",
                   "VACUUM a échoué.\n\nle compactage ne peut pas se faire pendant une transaction",
                   Answer::Ok, Buttons::Ok, Icon::Error);
    EXPECT_FALSE(compact_database(admin_operation_of(*this, status)));
    // Still the line of the first, successful call: a failure speaks through its dialog and adds
    // no status.
    EXPECT_EQ(statuses.size(), 1u);
}

struct Reset : Maintenance {
    void SetUp() override {
        // This override replaces the base set-up, which therefore has to be called explicitly,
        // before the inserts.
        Maintenance::SetUp();
        add_good_line();
        // More sequences than the three of the sample data, so counts and ids differ before and
        // after a reset.
        for (int i = 0; i < 5; ++i)
            db.execute("INSERT INTO sequences (name) VALUES (?)", {"S" + std::to_string(i)});
        db.execute("INSERT INTO developments (name) VALUES ('Autre')");
        write_setting(db, settings::disclaimer_ack, true);
        db.execute("INSERT INTO run_log (finished_at) VALUES (1)");
        db.execute("INSERT INTO csv_imports (file_name, fingerprint) VALUES ('a.csv', 'f')");
    }
    void expect_untouched() {
        // The sample scenario and 'Autre'.
        EXPECT_EQ(count("developments"), 2);
        EXPECT_EQ(count("sequences"), 5);
        EXPECT_EQ(count("dev_times"), 1);
        EXPECT_EQ(count("settings"), 1);
        EXPECT_EQ(count("run_log"), 1);
    }
};

TEST_F(Reset, WrongOrMissingWordChangesNothing) {
    // The comparison is exact: case, a space at either end or an accent is enough to refuse. No
    // reply and an empty one cancel silently, without the "incorrecte" message.
    struct Case {
        std::optional<std::string> reply;
        bool says_incorrect;
    } cases[] = {
        {std::nullopt, false},    {std::string(), false},   {"reinitialiser", true},
        {" REINITIALISER", true}, {"REINITIALISER ", true}, {"RÉINITIALISER", true},
    };
    for (const auto& c : cases) {
        dialogs.expect_prompt("Réinitialiser la base", kResetPrompt, c.reply);
        if (c.says_incorrect)
            dialogs.expect("Réinitialiser la base", "Confirmation incorrecte : opération annulée.",
                           Answer::Ok, Buttons::Ok, Icon::Information);
        EXPECT_FALSE(reset_to_sample_data(admin_operation_of(*this, status)));
        dialogs.verify_all_answered();
    }
    expect_untouched();
    // The word is checked before the backup is made, so a refusal leaves neither a status line nor
    // a file.
    EXPECT_TRUE(statuses.empty());
    EXPECT_FALSE(g_file_test(backup.c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(Reset, LeavesOnlyTheSampleDataWithFreshIds) {
    dialogs.expect_prompt("Réinitialiser la base", kResetPrompt, "REINITIALISER");
    EXPECT_TRUE(reset_to_sample_data(admin_operation_of(*this, status)));
    dialogs.verify_all_answered();
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Sauvegarde créée avant la réinitialisation : " + backup,
                                        "Base réinitialisée avec les données d'exemple."}));

    EXPECT_EQ(db.query_text("SELECT group_concat(id || ':' || name) FROM developments"),
              "1:Développement N&B (exemple)");
    // Numbering that carried on after the five old sequences would give 6,7,8.
    EXPECT_EQ(db.query_text("SELECT group_concat(id, ',') FROM (SELECT id FROM sequences "
                            "ORDER BY id)"),
              "1,2,3");
    EXPECT_EQ(count("steps"), 4);
    EXPECT_EQ(count("sequence_steps"), 12);
    // Tables the sample data does not fill; SetUp put rows in several of them, so zero shows a
    // real deletion.
    for (const char* empty : {"dev_times", "films", "developers", "settings", "run_log",
                              "run_state", "run_steps", "csv_imports"})
        EXPECT_EQ(count(empty), 0) << empty;

    // The backup still holds what was there.
    Db before;
    ASSERT_TRUE(before.open_raw(backup));
    // Five, not the three of the reset database: the copy was taken before anything was deleted.
    EXPECT_EQ(before.query_int("SELECT COUNT(*) FROM sequences"), 5);
}

TEST_F(Reset, AFailingDeletionRollsEverythingBack) {
    // A row trigger fires only if there is a row to delete, so this test depends on the setting
    // written by SetUp.
    db.execute("CREATE TRIGGER keep_settings BEFORE DELETE ON settings "
               "BEGIN SELECT RAISE(ABORT, 'réglages protégés'); END");
    dialogs.expect_prompt("Réinitialiser la base", kResetPrompt, "REINITIALISER");
    dialogs.expect("Réinitialisation impossible",
                   "La base n'a pas été modifiée.\n\nréglages protégés", Answer::Ok, Buttons::Ok,
                   Icon::Error);
    EXPECT_FALSE(reset_to_sample_data(admin_operation_of(*this, status)));
    dialogs.verify_all_answered();
    expect_untouched(); // tables emptied before "settings" are back
    // A transaction left open would swallow later writes and block compaction.
    EXPECT_FALSE(db.in_transaction());
    EXPECT_EQ(statuses.size(), 1u); // only the backup's line
}

TEST_F(Reset, DeclinedAfterAFailedBackupChangesNothing) {
    // The right word is typed this time, so the failed backup is the last point at which the user
    // can still back out.
    places.database = dir.file("absente.db");
    dialogs.expect_prompt("Réinitialiser la base", kResetPrompt, "REINITIALISER");
    dialogs.expect("Sauvegarde impossible",
                   "La sauvegarde automatique a échoué.\nContinuer la réinitialisation SANS "
                   "sauvegarde ?",
                   Answer::No, Buttons::YesNo, Icon::Warning);
    EXPECT_FALSE(reset_to_sample_data(admin_operation_of(*this, status)));
    dialogs.verify_all_answered();
    expect_untouched();
}

} // namespace
} // namespace tempiro::test
