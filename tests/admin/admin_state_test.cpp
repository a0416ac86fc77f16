/*
 * Runs the administration window's buttons on a fresh database, with the fixture's scripted
 * dialogs in the user's place. A test usually shows a table, queues the dialogs it expects, calls
 * an action on the window state, then checks that the queue was used up and compares the status
 * log, the browser state and the stored rows. Dialogs must be queued before the action, because
 * they are answered while it runs. The first two tests go through the button arrays by position;
 * the others call single actions by name.
 */
#include <functional>
#include <gtest/gtest.h>

#include "admin/admin_fixture.h"
#include "admin/admin_state.h"
#include "csv/csv_writer.h"
#include "storage/settings.h"

namespace tempiro::test {
namespace {

struct AdminButtons : AdminFixture {
    // A copy's name carries the clock's time, 14:25:30 in the fixture. No test here moves the
    // clock, so one name serves them all.
    const std::string backup = dir.file("Tempiro_backup_20240315_142530.db");
};

TEST_F(AdminButtons, LabelsAndTooltips) {
    // A pointer does not carry its array's length, so n is written by hand beside it. A button
    // added to an array needs n raised and its two texts added at the same position.
    struct Row {
        const AdminButton* buttons;
        std::size_t n;
        std::vector<std::pair<std::string, std::string>> expected;
    } rows[] = {
        {kRowButtons,
         4,
         {{"Ajouter", ""}, {"Modifier", ""}, {"Dupliquer", ""}, {"Supprimer la sélection", ""}}},
        {kMaintenanceButtons,
         7,
         {{"Sauvegarder la base", ""},
          {"Nettoyer les orphelins", ""},
          {"Vérifier l'intégrité", ""},
          {"Compacter", ""},
          {"Vider cette table...", ""},
          {"Réinitialiser les données...", ""},
          {"Dernier import...", "Le compte rendu du dernier import des ressources : chaque "
                                "fichier et chaque ligne refusée"}}},
        {kFileButtons,
         6,
         {{"Exporter la table...",
           "Écrit la table affichée dans un fichier CSV (UTF-8, séparateur ;)"},
          {"Importer dans la table...",
           "Importe un CSV dans la table affichée (colonnes reconnues par leur nom, tout ou rien)"},
          {"Exporter tout...",
           "Un fichier <table>.csv par table de données, dans un sous-dossier daté"},
          {"Importer un dossier...",
           "Importe les fichiers <table>.csv d'un dossier, parents avant enfants, en une "
           "transaction"},
          {"Exporter les temps...",
           "Temps de développement au format des ressources : un fichier par révélateur"},
          {"Réimporter ressources",
           "Réimporte tous les CSV du dossier de ressources, même inchangés"}}},
        {kFolderButtons,
         2,
         {{"Exporter dév. + suites...", "Écrit Revelateurs.csv, Coefficients.csv et Suites.csv "
                                        "(format du jeu de départ) dans un "
                                        "sous-dossier daté"},
          {"Importer dév. + suites...",
           "Importe les CSV d'un dossier (développements, coefficients, suites) en fusionnant par "
           "nom"}}},
    };
    for (const auto& r : rows) {
        // ASSERT rather than EXPECT: the loop below indexes expected up to n, so a shorter list
        // would be read past its end.
        ASSERT_EQ(r.expected.size(), r.n);
        for (std::size_t i = 0; i < r.n; ++i) {
            EXPECT_EQ(r.buttons[i].label, r.expected[i].first);
            EXPECT_EQ(r.buttons[i].tooltip, r.expected[i].second);
            EXPECT_NE(r.buttons[i].action, nullptr) << r.buttons[i].label;
        }
    }
}

// Each button, pressed: the first thing it asks or does is its own, so a
// button wired to its neighbour's action fails here.
TEST_F(AdminButtons, EachButtonRunsItsOwnAction) {
    // The table has a row but none is selected, which is why Modifier, Dupliquer and Supprimer are
    // expected to stop at their warning.
    db.execute("INSERT INTO films (name) VALUES ('A')");
    show("films");
    std::vector<std::string> given; // the reference-data operations called
    // Returning false reports that nothing changed, so the window does not reload its view.
    reference.reimport_resources_call = [&](const AdminOperation&) {
        given.push_back("reimport");
        return false;
    };
    reference.import_dev_and_sequences_call = [&](const AdminOperation&) {
        given.push_back("import dev");
        return false;
    };
    reference.export_times_call = [&](const AdminOperation&) { given.push_back("export times"); };
    reference.export_dev_and_sequences_call = [&](const AdminOperation&) {
        given.push_back("export dev");
    };
    const std::string none = "Sélectionnez d'abord une ligne dans la grille.";
    // The loop below runs script, then the button's action, then check. The button is held by
    // reference, straight from the array the window uses.
    struct Case {
        const AdminButton& button;
        std::function<void()> script; // the dialogs it shows, answered "no"
        std::function<void()> check;  // what it did
    };
    // Builds a script for later: title is captured by value because the parameter is gone by the
    // time the script runs. The missing answer stands for a cancelled prompt, and any_text frees
    // the case from quoting the prompt's message.
    auto prompt = [&](const char* title) {
        return [&, title] {
            dialogs.expect_prompt(title, "", std::nullopt);
            dialogs.queue.back().any_text = true;
        };
    };
    // Comparing the whole list, not just looking for the name, also catches an action that calls a
    // second operation.
    auto called = [&](const char* what) {
        return [&, what] { EXPECT_EQ(given, std::vector<std::string>{what}); };
    };
    auto nothing = [] {};
    const Case cases[] = {
        {kRowButtons[0], [&] { cancel_edit(); },
         [&] {
             // ASSERT leaves only this lambda, which is enough to keep edits[0] from being read
             // when no edit dialog was opened.
             ASSERT_EQ(edits.size(), 1u);
             EXPECT_EQ(edits[0].title, "Ajouter une ligne - films");
             EXPECT_TRUE(edits[0].add);
         }},
        {kRowButtons[1],
         [&] { dialogs.expect("Modifier", none, Answer::Ok, Buttons::Ok, Icon::Warning); },
         nothing},
        {kRowButtons[2],
         [&] { dialogs.expect("Dupliquer", none, Answer::Ok, Buttons::Ok, Icon::Warning); },
         nothing},
        {kRowButtons[3],
         [&] {
             dialogs.expect("Supprimer",
                            "Sélectionnez d'abord une ou plusieurs lignes dans la grille.",
                            Answer::Ok, Buttons::Ok, Icon::Warning);
         },
         nothing},
        {kMaintenanceButtons[0],
         [&] { dialogs.expect_any("Sauvegarde", Answer::Ok, Buttons::Ok, Icon::Information); },
         nothing},
        {kMaintenanceButtons[1],
         [&] {
             dialogs.expect_any("Nettoyer les orphelins", Answer::No, Buttons::YesNo,
                                Icon::Warning);
         },
         nothing},
        {kMaintenanceButtons[2],
         [&] {
             dialogs.expect_any("Contrôle d'intégrité", Answer::Ok, Buttons::Ok, Icon::Information);
         },
         nothing},
        {kMaintenanceButtons[3], nothing,
         [&] { EXPECT_EQ(statuses, std::vector<std::string>{"Base compactée."}); }},
        {kMaintenanceButtons[4], prompt("Vider la table"), nothing},
        {kMaintenanceButtons[5], prompt("Réinitialiser la base"), nothing},
        {kFileButtons[0], [&] { dialogs.expect_save("Exporter la table « films » en CSV", {}); },
         nothing},
        {kFileButtons[1],
         [&] { dialogs.expect_open("Importer un CSV dans la table « films »", {}); }, nothing},
        {kFileButtons[2],
         [&] {
             dialogs.expect_folder("Dossier où créer l'export (un sous-dossier daté sera créé)",
                                   {});
         },
         nothing},
        {kFileButtons[3],
         [&] { dialogs.expect_folder("Dossier contenant les fichiers <table>.csv", {}); }, nothing},
        {kFileButtons[4], nothing, called("export times")},
        {kFileButtons[5], nothing, called("reimport")},
        {kFolderButtons[0], nothing, called("export dev")},
        {kFolderButtons[1], nothing, called("import dev")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button.label);
        edits.clear();
        given.clear();
        // The cases share one window, so the logs start empty each time. Saving the database
        // leaves a status line, for instance, which would otherwise still be there when the
        // compaction case expects exactly one.
        statuses.clear();
        c.script();
        c.button.action(w);
        dialogs.verify_all_answered();
        c.check();
        // The later cases rely on this: their dialog titles name the films table.
        EXPECT_EQ(w.browser.table, "films");
    }
}

TEST_F(AdminButtons, IntegrityReportListsTenOfTwelveViolations) {
    // With enforcement on, SQLite would refuse steps that point to sequence 77, which does not
    // exist. Turning it back on does not check the rows already stored, so the violations remain
    // for the report to find.
    db.execute("PRAGMA foreign_keys = OFF");
    for (int i = 0; i < 12; ++i)
        db.execute("INSERT INTO sequence_steps (sequence_id, label, duration_sec) "
                   "VALUES (77, 'x', 10)");
    db.execute("PRAGMA foreign_keys = ON");
    show("sequence_steps");
    // The count covers all twelve violations while the list stops at ten: rowids 11 and 12 show
    // only in the number.
    std::string expected = "Intégrité SQLite : ok \nClés étrangères : 12 violation(s).";
    for (int rowid = 1; rowid <= 10; ++rowid)
        expected += "\n  - table sequence_steps, rowid " + std::to_string(rowid) + " -> sequences";
    dialogs.expect("Contrôle d'intégrité", expected, Answer::Ok, Buttons::Ok, Icon::Information);
    check_integrity_button(w);
    dialogs.verify_all_answered();
}

TEST_F(AdminButtons, ResetLeavesTheSampleDataAndReloadsTheTable) {
    for (int i = 0; i < 5; ++i)
        db.execute("INSERT INTO sequences (name) VALUES (?)", {"S" + std::to_string(i)});
    db.execute("INSERT INTO developments (name) VALUES ('Autre')");
    show("sequences");
    // A sort other than the default, so that the 0 expected after the reset proves the view was
    // started afresh.
    w.browser.sort = 2;
    change_sort(w);
    EXPECT_EQ(w.browser.total, 5);
    // The typed word is what confirms the reset; the prompt's own message is not compared.
    dialogs.expect_prompt("Réinitialiser la base", "", "REINITIALISER");
    dialogs.queue.back().any_text = true;
    reset_button(w);
    dialogs.verify_all_answered();
    // The order matters: the copy is announced before the data is replaced.
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Sauvegarde créée avant la réinitialisation : " + backup,
                                        "Base réinitialisée avec les données d'exemple."}));
    EXPECT_EQ(text("SELECT group_concat(id || ':' || name) FROM developments"),
              "1:Développement N&B (exemple)");
    // The five sequences had ids 1 to 5, so a numbering that simply went on would give 6,7,8 here.
    // The subquery sorts because group_concat promises no order of its own.
    EXPECT_EQ(text("SELECT group_concat(id, ',') FROM (SELECT id FROM sequences ORDER BY id)"),
              "1,2,3");
    // The window shows the table again from its start.
    EXPECT_EQ(w.browser.table, "sequences");
    EXPECT_EQ(w.browser.sort, 0);
    ASSERT_EQ(w.browser.rows.size(), 3u);
    EXPECT_EQ(w.browser.rows[0].Text[0], "1");
}

TEST_F(AdminButtons, CleanupRefreshesThePage) {
    // A film without any development time counts as an orphan, so this single row is the one the
    // cleanup removes.
    db.execute("INSERT INTO films (name) VALUES ('Sans temps')");
    show("films");
    EXPECT_EQ(w.browser.total, 1);
    // Dialogs are queued in the order they appear: first the question, then the report once the
    // work is done.
    dialogs.expect_any("Nettoyer les orphelins", Answer::Yes, Buttons::YesNo, Icon::Warning);
    dialogs.expect_any("Nettoyage terminé", Answer::Ok, Buttons::Ok, Icon::Information);
    clean_orphans_button(w);
    dialogs.verify_all_answered();
    EXPECT_EQ(w.browser.total, 0);
    EXPECT_EQ(statuses,
              std::vector<std::string>{"Sauvegarde créée avant le nettoyage : " + backup});
}

TEST_F(AdminButtons, BackupAndCompaction) {
    show("films");
    dialogs.expect("Sauvegarde", "Base copiée vers :\n" + backup, Answer::Ok, Buttons::Ok,
                   Icon::Information);
    backup_database(w);
    dialogs.verify_all_answered();
    // Compaction asks and announces nothing in a dialog; its only trace is the status line.
    compact_button(w);
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Sauvegarde créée : " + backup, "Base compactée."}));
}

TEST_F(AdminButtons, ReferenceDataOperations) {
    db.execute("INSERT INTO films (name) VALUES ('A')");
    show("films");
    // Not given: the buttons do nothing.
    reimport_resources_button(w);
    export_times_button(w);
    export_dev_and_sequences_button(w);
    import_dev_and_sequences_button(w);
    EXPECT_TRUE(statuses.empty());

    std::vector<std::string> calls;
    bool changed = false;
    // Makes an operation that adds a film and then returns changed. That flag is captured by
    // reference and read at each call, so the test can switch the answer between two buttons; name
    // is copied.
    auto changes = [&](const char* name) {
        return [&, name](const AdminOperation& op) {
            calls.push_back(name);
            // Addresses are compared to show that the operation works on the window's own database
            // and dialogs.
            EXPECT_EQ(&op.db, &db);
            EXPECT_EQ(&op.dialogs, &dialogs);
            EXPECT_EQ(op.start_folder, dialog_start_folder(places.database, places.home));
            op.db.execute("INSERT INTO films (name) VALUES (?)", {name});
            op.status(std::string(name) + " fait");
            return changed;
        };
    };
    reference.reimport_resources_call = changes("reimport");
    reference.import_dev_and_sequences_call = changes("import");
    // Exports return nothing, so they have no way to ask for a reload.
    reference.export_times_call = [&](const AdminOperation& op) {
        calls.push_back("times");
        op.status("t");
    };
    reference.export_dev_and_sequences_call = [&](const AdminOperation&) {
        calls.push_back("dev");
    };

    reimport_resources_button(w);
    EXPECT_EQ(w.browser.total, 1); // false: the view stays as it was
    changed = true;
    import_dev_and_sequences_button(w);
    // Film A plus one row from each operation: the reimport's row was already stored while the
    // total still said 1, and is counted only with this reload.
    EXPECT_EQ(w.browser.total, 3);
    export_times_button(w);
    export_dev_and_sequences_button(w);
    EXPECT_EQ(calls, (std::vector<std::string>{"reimport", "import", "times", "dev"}));
    // Four calls but three lines, since the "dev" operation reports no status.
    EXPECT_EQ(statuses, (std::vector<std::string>{"reimport fait", "import fait", "t"}));
}

// The start-up report stays reachable after its dialog was closed.
TEST_F(AdminButtons, LastImportShowsTheStoredReport) {
    dialogs.expect("Dernier import", "Aucun import de fichiers CSV n'a encore été fait.",
                   Answer::Ok, Buttons::Ok, Icon::Information);
    last_import_button(w);
    // The report is stored between two presses of the same button, so the second press must read
    // the setting again.
    write_setting(db, settings::last_import_report, "Import au démarrage\n\nDossier : /x");
    dialogs.expect("Dernier import", "Import au démarrage\n\nDossier : /x", Answer::Ok, Buttons::Ok,
                   Icon::Information);
    last_import_button(w);
    dialogs.verify_all_answered();
}

TEST_F(AdminButtons, ErrorsEndWithTheDatabaseText) {
    // The error text is planted without any failing statement; admin_error adds it after the given
    // text, separated by an empty line.
    db.set_last_error("disk I/O error");
    dialogs.expect("Titre", "Texte.\n\ndisk I/O error", Answer::Ok, Buttons::Ok, Icon::Error);
    admin_error(w, "Titre", "Texte.");
    dialogs.verify_all_answered();
}

} // namespace
} // namespace tempiro::test
