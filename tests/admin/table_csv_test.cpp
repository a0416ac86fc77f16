/*
 * Runs table export and import against a real database, first through the functions that work on a
 * path and a report, then through the button handlers that talk to the user. Files are built in
 * the fixture's directory, imported or exported, and the outcome is read back with SQL, from the
 * bytes of the file or from the report. The handler tests queue the dialogs they expect, in order,
 * before calling the handler, and verify_all_answered() then shows that none was left over. Many
 * tests go on from the rows and ids that their earlier steps left, so the order of statements
 * inside a test matters.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include "admin/admin_fixture.h"
#include "admin/table_csv.h"
#include "base/text_file.h"

namespace tempiro::test {
namespace {

// The UTF-8 byte order mark, expected at the start of exported files. Imports are tested both with
// it, in the round trips, and without it, in the contents written inline.
const std::string kBom = "\xEF\xBB\xBF";
// Compared in full, accents and line breaks included. The single-table import and the folder
// import ask the same question, so a change of wording has to suit both.
const std::string kMergeQuestion =
    "Comment importer ?\n\nOUI : AJOUTER / METTRE À JOUR (les lignes de même identifiant sont "
    "mises à jour)\nNON : REMPLACER tout le contenu (les lignes liées sont supprimées en "
    "cascade)\nANNULER : ne rien faire\n\nTout ou rien : à la première ligne refusée, rien n'est "
    "importé.";

// The target comes with its article and quotation marks, as in "la table « films »", because it is
// set into the sentence as it stands.
std::string replace_prompt(const std::string& target) {
    return "ATTENTION : le contenu actuel de " + target +
           " sera SUPPRIMÉ puis remplacé par le fichier.\nPour confirmer, tapez : REMPLACER";
}

struct TableCsv : AdminFixture {
    // Can be built here because the base class, and dir with it, is constructed before this
    // member. The time in the name is also the one in the export folders' names, so the tests rely
    // on a clock that stands still.
    const std::string backup = dir.file("Tempiro_backup_20240315_142530.db");

    // No id is given, so on an empty table the names get 1, 2, 3 in the order listed. Tests count
    // on those ids in the files they import.
    void films(std::initializer_list<const char*> names) {
        for (const char* n : names)
            db.execute("INSERT INTO films (name) VALUES (?)", {n});
    }
    // Gives for example "1:HP5+,2:FP4". The sorted inner SELECT is there to feed group_concat in
    // id order, which makes the string comparable.
    std::string film_list() {
        return text("SELECT group_concat(id || ':' || name, ',') FROM (SELECT * FROM films ORDER "
                    "BY id)");
    }
    // Returns the full path so that the call can be passed straight to an import or to a dialog's
    // answer.
    std::string file(const std::string& name, const std::string& content) {
        const std::string path = dir.file(name);
        write_file(path, content);
        return path;
    }
    // Each call writes its content over the same in.csv. Callers reuse one report over several
    // imports and still expect exact counts, so an import has to start by clearing what the last
    // one left in it.
    bool import(const std::string& table, const std::string& content, TableImportReport& report,
                bool replace = false) {
        return import_table_file(db, table, file("in.csv", content), replace, report);
    }
};

// Known tables come in a fixed order with parents before children, then the unknown ones by byte
// value: "RUN_LOG_old" sorts before "aaa" because capitals come first. It also stays in the list
// although its name begins like that of the technical table run_log, so the exclusion must match
// whole names.
TEST_F(TableCsv, DataTablesPutParentsFirstAndLeaveTheTechnicalOnesOut) {
    db.execute("CREATE TABLE notes (v TEXT)");
    db.execute("CREATE TABLE aaa (v TEXT)");
    db.execute("CREATE TABLE RUN_LOG_old (v TEXT)");
    EXPECT_EQ(
        data_tables(db),
        (std::vector<std::string>{"developers", "films", "dev_times", "sequences", "sequence_steps",
                                  "developments", "steps", "settings", "bottles", "bottle_uses",
                                  "step_baths", "bath_rules", "RUN_LOG_old", "aaa", "notes"}));
}

TEST_F(TableCsv, TheTableFile) {
    db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT, r REAL, n INTEGER)");
    // The sum is computed by the database and needs 17 digits to survive, hence
    // 0.30000000000000004 in the file. The text holds the separator and so gets quotes; the NULL
    // in the last column leaves nothing after the final ";".
    db.execute("INSERT INTO t VALUES (1, 'a;b', 0.1 + 0.2, NULL)");
    // Bound as a parameter so that the quotes and the line break arrive unchanged. In the file the
    // quotes are doubled and the break stays inside the quoted field.
    db.execute("INSERT INTO t VALUES (2, ?, 20.0, 5)", {"dit \"x\"\r\nfin"});
    // A comma is not the separator here, so this text is written without quotes.
    db.execute("INSERT INTO t VALUES (3, 'virgule, seule', 1e20, -1)");
    db.execute("INSERT INTO t VALUES (0, 'avant', 20.5, 0)"); // rowid order, not insertion
    const std::string path = dir.file("t.csv");
    // The count covers the rows and leaves out the header line.
    EXPECT_EQ(write_table_file(db, "t", path), 4);
    // A REAL is written with the digits it needs to read back the same.
    EXPECT_EQ(read_file(path), kBom + "id;s;r;n\r\n"
                                      "0;avant;20.5;0\r\n"
                                      "1;\"a;b\";0.30000000000000004;\r\n"
                                      "2;\"dit \"\"x\"\"\r\nfin\";20.0;5\r\n"
                                      "3;virgule, seule;1.0e+20;-1\r\n");

    // An unknown table must be noticed before the file is created: the result is -1 and no empty
    // file stays behind. A folder that doesn't exist gives the same -1.
    EXPECT_EQ(write_table_file(db, "absente", dir.file("absente.csv")), -1);
    EXPECT_FALSE(g_file_test(dir.file("absente.csv").c_str(), G_FILE_TEST_EXISTS));
    EXPECT_EQ(write_table_file(db, "t", dir.file("manquant/t.csv")), -1);
}

// An empty field can stand for NULL or for an empty text, and the column decides which on the way
// back: s is NOT NULL and gets '', n is nullable and gets NULL. Both cases are among the rows.
TEST_F(TableCsv, ATableFileReadsBackToTheSameValues) {
    db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT NOT NULL, r REAL, n INTEGER)");
    db.execute("INSERT INTO t VALUES (1, ?, 1.0 / 3, NULL)", {"ligne 1\r\nligne 2;\"x\""});
    db.execute("INSERT INTO t VALUES (2, '', 0.1 + 0.2, 42)");
    // quote() turns NULL into the word NULL. Without it one NULL would make the whole row's
    // concatenation NULL, and group_concat would leave that row out of the comparison.
    const std::string before = text("SELECT group_concat(quote(id) || quote(s) || quote(r) || "
                                    "quote(n), '|') FROM t");
    const std::string path = dir.file("t.csv");
    ASSERT_EQ(write_table_file(db, "t", path), 2);
    TableImportReport report;
    // Replace mode deletes the rows first, so the values compared below can only have come from
    // the file.
    ASSERT_TRUE(import_table_file(db, "t", path, true, report)) << report_text(report);
    EXPECT_EQ(report.Imported, 2);
    EXPECT_EQ(
        text("SELECT group_concat(quote(id) || quote(s) || quote(r) || quote(n), '|') FROM t"),
        before);
}

TEST_F(TableCsv, FilmsRoundTripUpdatesInPlace) {
    films({"HP5+", "FP4", "Delta 100"});
    const std::string path = dir.file("films.csv");
    ASSERT_EQ(write_table_file(db, "films", path), 3);
    // Every name is changed after the export, so the import passes only if it finds the rows by id
    // and writes the old names back. Inserting instead would collide with the existing ids.
    db.execute("UPDATE films SET name = name || ' (changé)'");
    TableImportReport report;
    ASSERT_TRUE(import_table_file(db, "films", path, false, report));
    EXPECT_EQ(report.Imported, 3);
    EXPECT_EQ(report_text(report), "3 ligne(s) importée(s).");
    EXPECT_EQ(film_list(), "1:HP5+,2:FP4,3:Delta 100");
}

TEST_F(TableCsv, HeadersMatchAnyCaseAndUnknownOnesAreIgnored) {
    films({"HP5+"});
    TableImportReport report;
    ASSERT_TRUE(import("films", "ID;NAME;Colour\r\n1;HP5 Plus;rouge\r\n7;Delta 100;\r\n", report));
    EXPECT_EQ(film_list(), "1:HP5 Plus,7:Delta 100");
    EXPECT_EQ(report.IgnoredColumns, "Colour");
    EXPECT_EQ(report_text(report),
              "2 ligne(s) importée(s).\nColonnes ignorées (absentes de la table) : Colour");

    // Without the key column every line is a new row; a name already there
    // cancels the whole file.
    ASSERT_FALSE(import("films", "name\nNouveau\nhp5 plus\nAutre\n", report));
    EXPECT_EQ(report.Refused, 1);
    EXPECT_EQ(report.Imported, 0);
    EXPECT_EQ(report_text(report),
              "IMPORT ANNULÉ : 1 ligne(s) refusée(s), aucune donnée n'a été "
              "modifiée.\n\nligne 3 : valeur déjà présente (films.name doit être unique)\n");
    EXPECT_EQ(film_list(), "1:HP5 Plus,7:Delta 100");

    // The same name now goes in with id 8, right after 7: the cancelled attempt above left neither
    // its row nor a used-up number.
    ASSERT_TRUE(import("films", "name\nNouveau\n", report));
    EXPECT_EQ(film_list(), "1:HP5 Plus,7:Delta 100,8:Nouveau");
}

TEST_F(TableCsv, SettingsUpdateByTheirTextKey) {
    db.execute("INSERT INTO settings VALUES ('ui_scale', '1'), ('muted', '0')");
    TableImportReport report;
    // One key exists and is updated, one is new and is inserted, and "muted", which the file
    // doesn't mention, keeps its value.
    ASSERT_TRUE(import("settings", "setting_key;setting_value\nui_scale;2\nnouvelle;x\n", report));
    EXPECT_EQ(text("SELECT group_concat(setting_key || '=' || setting_value, ',') FROM (SELECT * "
                   "FROM settings ORDER BY setting_key)"),
              "muted=0,nouvelle=x,ui_scale=2");
    // Only the key: a line of an existing key changes nothing.
    ASSERT_TRUE(import("settings", "setting_key\nmuted\nseule\n", report));
    // The line for "muted" counts as imported although it had no value to set, so Imported counts
    // accepted lines and not changed rows.
    EXPECT_EQ(report.Imported, 2);
    EXPECT_EQ(text("SELECT quote(setting_value) FROM settings WHERE setting_key = 'muted'"), "'0'");
    EXPECT_EQ(text("SELECT quote(setting_value) FROM settings WHERE setting_key = 'seule'"),
              "NULL");
}

TEST_F(TableCsv, RefusedLinesAndTheirMessages) {
    db.execute("CREATE TABLE t (a TEXT, b TEXT, c TEXT)");
    TableImportReport report;
    ASSERT_FALSE(import("t", "a;b;c\n1;2;3\n\n1;2;3;4\n1;2\n;;\n", report));
    EXPECT_EQ(report.Refused, 2);
    EXPECT_EQ(report.Messages,
              "ligne 4 : 4 colonne(s) au lieu de 3.\nligne 5 : 2 colonne(s) au lieu de 3.\n");
    // Blank lines before the header are passed over; the header stays line 1.
    // (The first line gives the separator: none there, so ",".)
    ASSERT_FALSE(import("t", "\n  \na,b,c\n1,2\n", report));
    EXPECT_EQ(report.Messages, "ligne 2 : 2 colonne(s) au lieu de 3.\n");
    // The complete line "1;2;3" of the first attempt was cancelled together with the wrong ones.
    EXPECT_EQ(count("t"), 0);

    // Refusals go on being counted beyond the ten lines reported.
    std::string many = "a;b;c\n";
    // Twelve lines with one field instead of three, numbered 2 to 13.
    for (int i = 0; i < 12; ++i)
        many += "x\n";
    ASSERT_FALSE(import("t", many, report));
    EXPECT_EQ(report.Refused, 12);
    // Each message ends with a line break, so counting the breaks counts the messages.
    EXPECT_EQ(std::count(report.Messages.begin(), report.Messages.end(), '\n'), 10);
    EXPECT_EQ(report.Messages.rfind("ligne 2 : 1 colonne(s) au lieu de 3.\n", 0), 0u);

    // Cases where the file as a whole can't be used. Their messages carry no line number and
    // Refused stays 0, since no single line is to blame.
    struct Unusable {
        const char* table;
        const char* content;
        const char* message;
    } unusable[] = {
        {"absente", "a\n1\n", "table inconnue.\n"},
        {"t", "\n  \n", "aucune ligne d'en-têtes.\n"},
        {"t", "x;y\n1;2\n",
         "aucune colonne du fichier ne correspond à la table (en-têtes attendus : les noms de "
         "colonnes de la table).\n"},
        {"t", "", "Fichier vide ou illisible.\n"},
    };
    for (const auto& u : unusable) {
        // Names the content in the output when an expectation fails, as the loop runs the same
        // lines for each case.
        SCOPED_TRACE(u.content);
        EXPECT_FALSE(import(u.table, u.content, report));
        EXPECT_EQ(report.Messages, u.message);
        // The same report held 12 refusals just before the loop, so a zero here also shows that it
        // was cleared.
        EXPECT_EQ(report.Refused, 0);
    }
}

TEST_F(TableCsv, EmptyFieldsTakeTheDefaultOrAreRefused) {
    films({"HP5+"});
    db.execute("INSERT INTO developers (name) VALUES ('ID-11')");
    TableImportReport report;
    // The empty id lets the database assign a key. The other two empty fields end up as '' for
    // notes and 1 for active, not as NULL.
    ASSERT_TRUE(import("developments", "id;name;notes;active\n;Essai;;\n", report));
    EXPECT_EQ(text("SELECT quote(notes) || quote(active) FROM developments WHERE name = 'Essai'"),
              "''1");
    // An empty temperature has no default to fall back on, so the line is refused and the message
    // names the table and the column.
    ASSERT_FALSE(
        import("dev_times", "film_id;developer_id;temperature_c;duration_sec\n1;1;;600\n", report));
    EXPECT_EQ(report.Messages,
              "ligne 2 : valeur obligatoire manquante (dev_times.temperature_c)\n");
    // A nullable column gets NULL for an empty field, text-like or not.
    ASSERT_TRUE(import("settings", "setting_key;setting_value\nk;\n", report));
    EXPECT_EQ(text("SELECT quote(setting_value) FROM settings"), "NULL");
    // A record with nothing left to insert is skipped without a count.
    ASSERT_TRUE(import("films", "id;Colour\n;rouge\n", report));
    // The id is empty and Colour is unknown, so no column remains to insert. The import still
    // succeeds.
    EXPECT_EQ(report.Imported, 0);
    EXPECT_EQ(report.Refused, 0);
}

TEST_F(TableCsv, ReplaceModeUndoesTheDeletionWhenALineIsRefused) {
    films({"HP5+", "FP4"});
    db.execute("INSERT INTO developers (name) VALUES ('ID-11')");
    // A row that depends on film 1, to see what happens to it when the films are deleted.
    db.execute("INSERT INTO dev_times (film_id, developer_id, temperature_c, duration_sec) "
               "VALUES (1, 1, 20, 600)");
    TableImportReport report;
    ASSERT_FALSE(import("films", "id;name\n5;A\n6;A\n", report, true));
    EXPECT_EQ(film_list(), "1:HP5+,2:FP4");
    EXPECT_EQ(count("dev_times"), 1); // the cascade is undone too
    // With distinct names the replacement goes through. The development time is gone for good,
    // because its film was deleted and the file holds only films.
    ASSERT_TRUE(import("films", "id;name\n5;A\n6;B\n", report, true));
    EXPECT_EQ(film_list(), "5:A,6:B");
    EXPECT_EQ(count("dev_times"), 0);
}

TEST_F(TableCsv, AFailureThatEndsTheTransactionStopsTheImport) {
    // RAISE(ROLLBACK) makes the database end the transaction by itself in the middle of the
    // import, unlike an ordinary refusal, which fails only its own statement.
    db.execute("CREATE TRIGGER stop_here BEFORE INSERT ON films WHEN new.name = 'stop' "
               "BEGIN SELECT RAISE(ROLLBACK, 'arrêt demandé'); END");
    films({"Avant"});
    TableImportReport report;
    EXPECT_FALSE(import("films", "name\nA\nstop\nB\nC\n", report));
    EXPECT_EQ(film_list(), "1:Avant");
    EXPECT_FALSE(db.in_transaction());
    // A single message with the trigger's own text: the lines after the failure were not tried.
    EXPECT_EQ(report.Messages, "ligne 3 : arrêt demandé\n");
    EXPECT_EQ(report.Imported, 0);
}

TEST_F(TableCsv, ImportModeQuestion) {
    const std::string target = "la table « films »";
    struct Case {
        Answer answer;
        // The outer optional tells whether the typed confirmation is asked at all, the inner one
        // whether it was answered. std::optional<std::string>() is thus a prompt that was shown
        // and then cancelled.
        std::optional<std::optional<std::string>> word; // asked only after No
        // True when something was typed but isn't exactly the word: lower case or a leading space
        // is enough. An empty or cancelled prompt ends without this message.
        bool says_incorrect;
        ImportMode mode;
    } cases[] = {
        {Answer::Yes, std::nullopt, false, ImportMerge},
        {Answer::Cancel, std::nullopt, false, ImportCancel},
        {Answer::No, std::optional<std::string>("REMPLACER"), false, ImportReplace},
        {Answer::No, std::optional<std::string>("remplacer"), true, ImportCancel},
        {Answer::No, std::optional<std::string>(" REMPLACER"), true, ImportCancel},
        {Answer::No, std::optional<std::string>(""), false, ImportCancel},
        {Answer::No, std::optional<std::string>(), false, ImportCancel},
    };
    for (const auto& c : cases) {
        dialogs.expect("Importer dans " + target, kMergeQuestion, c.answer, Buttons::YesNoCancel,
                       Icon::Warning);
        // The star removes only the outer optional, so a cancelled prompt is passed on as an empty
        // inner one.
        if (c.word) dialogs.expect_prompt("Remplacer le contenu", replace_prompt(target), *c.word);
        if (c.says_incorrect)
            dialogs.expect("Remplacer le contenu", "Confirmation incorrecte : opération annulée.",
                           Answer::Ok, Buttons::Ok, Icon::Information);
        EXPECT_EQ(ask_import_mode(dialogs, target), c.mode);
        // Checked in each round, so that a dialog left unanswered fails its own case and doesn't
        // spill into the next.
        dialogs.verify_all_answered();
    }
}

TEST_F(TableCsv, ReportTexts) {
    struct Case {
        // Filled by position: lines imported, lines refused, ignored columns, messages. The
        // refused count alone picks the "IMPORT ANNULÉ" heading; messages without a refusal follow
        // the ordinary count, as in the second case.
        TableImportReport report;
        const char* text;
    } cases[] = {
        {{3, 0, "", ""}, "3 ligne(s) importée(s)."},
        {{0, 0, "", "films : table inconnue.\n"},
         "0 ligne(s) importée(s).\nfilms : table inconnue.\n"},
        {{0, 2, "x, y", "ligne 2 : a\n"},
         "IMPORT ANNULÉ : 2 ligne(s) refusée(s), aucune donnée n'a été modifiée.\n\nligne 2 : "
         "a\n\nColonnes ignorées (absentes de la table) : x, y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(report_text(c.report), c.text);
}

// Adds a folder of CSV files in which each file's name selects the table it is meant for.
struct FolderImport : TableCsv {
    std::string folder;
    // The folder must exist before a test calls put(), which writes into it without creating it.
    void SetUp() override {
        TableCsv::SetUp();
        folder = dir.file("dossier");
        g_mkdir(folder.c_str(), 0755);
    }
    void put(const std::string& name, const std::string& content) {
        write_file(folder + "/" + name, content);
    }
};

// The order matters because of the foreign keys: a child row needs its parent when it is inserted.
// Triggers note each deletion and insertion in an audit table, so the order itself can be checked
// and not just the final rows.
TEST_F(FolderImport, ReplaceEmptiesChildrenFirstAndFillsParentsFirst) {
    db.execute("CREATE TABLE audit (what TEXT)");
    for (const char* t : {"developers", "dev_times"}) {
        // A std::string, so that the SQL below can be joined with +.
        const std::string name = t;
        db.execute("CREATE TRIGGER del_" + name + " AFTER DELETE ON " + name +
                   " BEGIN INSERT INTO audit VALUES ('vide " + name + "'); END");
        db.execute("CREATE TRIGGER ins_" + name + " AFTER INSERT ON " + name +
                   " BEGIN INSERT INTO audit VALUES ('remplit " + name + "'); END");
    }
    films({"HP5+"});
    db.execute("INSERT INTO developers (name) VALUES ('Ancien')");
    db.execute("INSERT INTO dev_times (film_id, developer_id, temperature_c, duration_sec) "
               "VALUES (1, 1, 20, 600)");
    // The rows inserted just above fired the triggers too; their entries are removed so that the
    // audit holds only the import's own steps.
    db.execute("DELETE FROM audit");
    // Written in the other order on purpose: the table order decides.
    put("dev_times.csv", "id;film_id;developer_id;temperature_c;duration_sec\n1;1;4;20;480\n");
    // The developer 4 that the dev_times line refers to exists only here, so this table has to be
    // filled first.
    put("developers.csv", "id;name\n4;ID-11\n");
    TableImportReport report;
    // Returns the number of files taken in, while report.Imported adds up the lines of all of
    // them. Both are 2 here, with one line in each file.
    EXPECT_EQ(import_tables_folder(db, folder, true, report), 2);
    EXPECT_EQ(text("SELECT group_concat(what, ', ') FROM (SELECT what FROM audit ORDER BY rowid)"),
              "vide dev_times, vide developers, remplit developers, remplit dev_times");
    EXPECT_EQ(report.Imported, 2);
    EXPECT_EQ(text("SELECT developer_id || ':' || duration_sec FROM dev_times"), "4:480");
    EXPECT_EQ(count("films"), 1); // no file, not emptied
}

TEST_F(FolderImport, OnlyTheFilesOfDataTablesAreRead) {
    // Each file drops out for its own reason: run_log is a technical table, notes isn't a table at
    // all, films has the wrong extension, and steps has no content.
    put("run_log.csv", "id;finished_at\n1;5\n");
    put("notes.csv", "v\nx\n");
    put("films.txt", "name\nA\n");
    put("steps.csv", ""); // empty: does not take part
    TableImportReport report;
    // With no file left to use, the folder import fails with -1 and a message instead of reporting
    // a success of zero files.
    EXPECT_EQ(import_tables_folder(db, folder, false, report), -1);
    EXPECT_EQ(report.Messages, "Aucun fichier <table>.csv trouvé dans ce dossier.\n");
    EXPECT_EQ(count("run_log"), 0);
    EXPECT_EQ(count("films"), 0);
}

// The developers file is correct by itself; films fails on a name that differs only in case, and
// settings on a short line. All three run in one transaction, so the correct one is undone as
// well.
TEST_F(FolderImport, OneFailingFileUndoesEveryTable) {
    films({"HP5+"});
    put("developers.csv", "name\nID-11\n");
    put("films.csv", "name\nhp5+\n");
    put("settings.csv", "setting_key;setting_value\nk;v\nk2\n");
    TableImportReport report;
    EXPECT_EQ(import_tables_folder(db, folder, false, report), -1);
    EXPECT_EQ(count("developers"), 0);
    EXPECT_EQ(count("settings"), 0);
    EXPECT_EQ(report.Imported, 0);
    // One refusal from each faulty file: after films has failed, settings is still read, so the
    // user sees the problems of the whole folder at once. The table's name in front of each
    // message tells them apart.
    EXPECT_EQ(report.Refused, 2);
    EXPECT_EQ(report.Messages,
              "films : ligne 2 : valeur déjà présente (films.name doit être unique)\n"
              "settings : ligne 3 : 1 colonne(s) au lieu de 2.\n");
    EXPECT_FALSE(db.in_transaction());
}

// The buttons, through the dialogs they show.
struct TableButtons : TableCsv {};

TEST_F(TableButtons, ExportingTheShownTable) {
    films({"HP5+", "FP4", "Delta 100"});
    show("films");
    // The chosen name has no extension, and the file is written with ".csv" added.
    dialogs.expect_save("Exporter la table « films » en CSV", dir.file("mes films"));
    export_table(w);
    const std::string path = dir.file("mes films.csv");
    EXPECT_EQ(statuses, std::vector<std::string>{"3 ligne(s) exportée(s) vers " + path});
    // Twelve bytes are the 3 of the mark and the 9 of the header line with its CR and LF.
    EXPECT_EQ(read_file(path).substr(0, 12), kBom + "id;name\r\n");

    // An existing file is replaced only on Yes; ".CSV" is kept as it is.
    db.execute("DELETE FROM films WHERE id = 3");
    dialogs.expect_save("Exporter la table « films » en CSV", path);
    dialogs
        .expect("Exporter", "Le fichier existe déjà :\n" + path + "\n\nLe remplacer ?", Answer::No,
                Buttons::YesNo, Icon::Warning)
        .with_default(Answer::No);
    export_table(w);
    // Still the one status line of the first export, so answering No wrote nothing.
    EXPECT_EQ(statuses.size(), 1u);
    dialogs.expect_save("Exporter la table « films » en CSV", dir.file("Films.CSV"));
    export_table(w);
    EXPECT_EQ(statuses.back(), "2 ligne(s) exportée(s) vers " + dir.file("Films.CSV"));

    dialogs.expect_save("Exporter la table « films » en CSV", dir.file("manquant/films.csv"));
    dialogs.expect("Exporter",
                   "L'export a échoué (fichier non créé ?) :\n" + dir.file("manquant/films.csv"),
                   Answer::Ok, Buttons::Ok, Icon::Error);
    export_table(w);
    // Here std::nullopt is a cancelled file dialog; no further dialog is queued, so the handler
    // must return quietly.
    dialogs.expect_save("Exporter la table « films » en CSV", std::nullopt);
    export_table(w);
    dialogs.verify_all_answered();
}

TEST_F(TableButtons, ImportingIntoTheShownTable) {
    show("films");
    const std::string path = file("films.csv", "id;name\n1;HP5+\n2;FP4\n");
    // The order of the queue is the order the user meets: the file, the mode, then the result.
    // Cancel is the default button of the mode question, so a hasty Enter changes nothing.
    dialogs.expect_open("Importer un CSV dans la table « films »", path);
    dialogs
        .expect("Importer dans la table « films »", kMergeQuestion, Answer::Yes,
                Buttons::YesNoCancel, Icon::Warning)
        .with_default(Answer::Cancel);
    dialogs.expect("Import terminé", "2 ligne(s) importée(s).", Answer::Ok, Buttons::Ok,
                   Icon::Information);
    import_into_table(w);
    dialogs.verify_all_answered();
    // The backup is made once the mode is chosen and before any row changes, so its status line
    // comes first.
    EXPECT_EQ(statuses, (std::vector<std::string>{"Sauvegarde créée avant l'import : " + backup,
                                                  "Import CSV dans films : 2 ligne(s)."}));
    // The browser shows the new total, so the handler has loaded the table again after the import.
    EXPECT_EQ(w.browser.total, 2);

    // Replace mode: a refused line undoes the emptying too.
    const std::string bad = file("bad.csv", "id;name\n5;A\n6;a\n");
    dialogs.expect_open("Importer un CSV dans la table « films »", bad);
    // The wording was compared in full above, so expect_any leaves it out here.
    dialogs.expect_any("Importer dans la table « films »", Answer::No, Buttons::YesNoCancel,
                       Icon::Warning);
    dialogs.expect_prompt("Remplacer le contenu", replace_prompt("la table « films »"),
                          "REMPLACER");
    dialogs.expect("Import annulé",
                   "IMPORT ANNULÉ : 1 ligne(s) refusée(s), aucune donnée n'a été modifiée.\n\n"
                   "ligne 3 : valeur déjà présente (films.name doit être unique)\n",
                   Answer::Ok, Buttons::Ok, Icon::Error);
    import_into_table(w);
    dialogs.verify_all_answered();
    EXPECT_EQ(film_list(), "1:HP5+,2:FP4");
    EXPECT_EQ(statuses.size(), 3u); // only the backup's line was added

    // Cancelled at any question: no backup, nothing imported.
    dialogs.expect_open("Importer un CSV dans la table « films »", std::nullopt);
    import_into_table(w);
    dialogs.expect_open("Importer un CSV dans la table « films »", bad);
    dialogs.expect_any("Importer dans la table « films »", Answer::Cancel, Buttons::YesNoCancel,
                       Icon::Warning);
    import_into_table(w);
    dialogs.verify_all_answered();
    // The count is unchanged even though the second attempt had a file chosen, which shows that
    // the backup waits for the answer on the mode.
    EXPECT_EQ(statuses.size(), 3u);
}

TEST_F(TableButtons, ExportingAndImportingEveryTable) {
    films({"HP5+"});
    db.execute("INSERT INTO developers (name) VALUES ('ID-11')");
    // A row in a technical table, so that the absence of run_log.csv below isn't due to an empty
    // table.
    db.execute("INSERT INTO run_log (finished_at) VALUES (1)");
    // A bottle and its history go with the rest.
    db.execute(
        "INSERT INTO bottles (name, product, volume_ml) VALUES ('XTOL', 'Kodak XTOL', 1000)");
    db.execute("INSERT INTO bottle_uses (bottle_id, used_at, films) VALUES (1, 5, 2.5)");
    show("films");
    dialogs.expect_folder("Dossier où créer l'export (un sous-dossier daté sera créé)", dir.path);
    const std::string folder = dir.file("Tempiro_export_20240315_142530");
    // Twelve is the number of data tables in the plain schema, empty ones included: each gets a
    // file, with only the header if it has no rows.
    dialogs.expect("Export terminé",
                   "12 fichier(s) CSV créés dans :\n" + folder +
                       "\n\n(les tables techniques - reprise après incident, suivi des imports - "
                       "ne sont pas exportées)",
                   Answer::Ok, Buttons::Ok, Icon::Information);
    export_all_tables(w);
    dialogs.verify_all_answered();
    EXPECT_EQ(statuses.back(), "Export de 12 table(s) vers " + folder);
    EXPECT_TRUE(g_file_test((folder + "/sequence_steps.csv").c_str(), G_FILE_TEST_EXISTS));
    EXPECT_FALSE(g_file_test((folder + "/run_log.csv").c_str(), G_FILE_TEST_EXISTS));

    // The same second again: the dated folder exists.
    dialogs.expect_folder("Dossier où créer l'export (un sous-dossier daté sera créé)", dir.path);
    dialogs.expect("Exporter", "Impossible de créer le sous-dossier dans :\n" + dir.path,
                   Answer::Ok, Buttons::Ok, Icon::Error);
    export_all_tables(w);
    dialogs.verify_all_answered();

    // Gives the import something to put right: the name must come back from the exported file.
    db.execute("UPDATE films SET name = 'changé'");
    // A marker: reloading the table sets the sort back to 0, which is checked at the end.
    w.browser.sort = 1;
    dialogs.expect_folder("Dossier contenant les fichiers <table>.csv", folder);
    dialogs.expect("Importer dans TOUTES les tables présentes dans le dossier", kMergeQuestion,
                   Answer::Yes, Buttons::YesNoCancel, Icon::Warning);
    // Files with only a header take part and import nothing.
    const std::int64_t rows = 1 + 1 + count("sequences") + count("sequence_steps") +
                              count("developments") + count("steps") + count("settings") + 1 + 1;
    // The four ones in the sum are the film, the developer, the bottle and its use. dev_times,
    // step_baths and bath_rules are empty, so they add no lines but still count among the 12
    // files. Merging updates rows in place, so the totals taken beforehand stay right.
    dialogs.expect("Import terminé",
                   "12 fichier(s) importé(s), " + std::to_string(rows) + " ligne(s).\n" +
                       std::to_string(rows) + " ligne(s) importée(s).",
                   Answer::Ok, Buttons::Ok, Icon::Information);
    import_folder(w);
    dialogs.verify_all_answered();
    EXPECT_EQ(statuses.back(),
              "Import du dossier " + folder + " : " + std::to_string(rows) + " ligne(s).");
    EXPECT_EQ(film_list(), "1:HP5+");
    EXPECT_DOUBLE_EQ(db.query_double("SELECT SUM(films) FROM bottle_uses"), 2.5);
    EXPECT_EQ(w.browser.sort, 0); // the table is loaded again
}

TEST_F(TableButtons, EmptyingATable) {
    // Two developers, with the development time below tied to the second, so that emptying the
    // table has a linked row to remove.
    db.execute("INSERT INTO developers (name) VALUES ('ID-11'), ('Rodinal')");
    films({"HP5+"});
    db.execute("INSERT INTO dev_times (film_id, developer_id, temperature_c, duration_sec) "
               "VALUES (1, 2, 20, 600)");
    show("developers");
    const std::string prompt =
        "ATTENTION : toutes les lignes de « developers » seront supprimées, ainsi que les lignes "
        "liées en cascade.\nOpération IRRÉVERSIBLE (une sauvegarde est créée avant).\n\nPour "
        "confirmer, tapez exactement le nom de la table :";
    // The name has to match exactly: a capital letter or a leading space cancels with a message,
    // whereas closing the prompt, tested after the loop, cancels without one.
    for (std::optional<std::string> wrong :
         {std::optional<std::string>("Developers"), std::optional<std::string>(" developers")}) {
        dialogs.expect_prompt("Vider la table", prompt, wrong);
        dialogs.expect("Vider la table", "Le nom saisi ne correspond pas : opération annulée.",
                       Answer::Ok, Buttons::Ok, Icon::Information);
        empty_table(w);
    }
    dialogs.expect_prompt("Vider la table", prompt, std::nullopt);
    empty_table(w);
    dialogs.verify_all_answered();
    EXPECT_EQ(count("developers"), 2);
    // No backup either: it is made only after the name has been confirmed.
    EXPECT_TRUE(statuses.empty());

    dialogs.expect_prompt("Vider la table", prompt, "developers");
    empty_table(w);
    dialogs.verify_all_answered();
    EXPECT_EQ(statuses, (std::vector<std::string>{"Sauvegarde créée avant le vidage : " + backup,
                                                  "Table « developers » vidée."}));
    EXPECT_EQ(count("developers"), 0);
    EXPECT_EQ(count("dev_times"), 0);
    EXPECT_EQ(w.browser.total, 0);
    // Ids 1 and 2 were in use before, yet the next row gets 1: an emptied table starts numbering
    // afresh.
    db.execute("INSERT INTO developers (name) VALUES ('Nouveau')");
    EXPECT_EQ(text("SELECT id FROM developers"), "1");
}

TEST_F(TableButtons, AFailedEmptyingChangesNothing) {
    films({"HP5+"});
    // RAISE(ABORT) fails only the DELETE and leaves the transaction open, so the handler has to
    // roll it back itself; the last check looks for that.
    db.execute("CREATE TRIGGER keep BEFORE DELETE ON films BEGIN SELECT RAISE(ABORT, "
               "'films protégés'); END");
    show("films");
    dialogs.expect_prompt("Vider la table", "", "films");
    // Tells the queue not to compare the prompt's text, which is given as empty above. It has to
    // follow expect_prompt() directly, because back() is whichever dialog was queued last.
    dialogs.queue.back().any_text = true;
    dialogs.expect("Vidage impossible", "La table n'a pas été vidée.\n\nfilms protégés", Answer::Ok,
                   Buttons::Ok, Icon::Error);
    empty_table(w);
    dialogs.verify_all_answered();
    EXPECT_EQ(count("films"), 1);
    EXPECT_FALSE(db.in_transaction());
}

TEST_F(TableButtons, NamesWithQuotesAndSpacesGoOutAndBackIn) {
    create_odd_table(db);
    // The quoted form is for SQL text only. The export and import functions take the plain name
    // and do their own quoting.
    const std::string table = quote_identifier(kOddTable);
    db.execute("INSERT INTO " + table + " VALUES (1, 'un \"deux\"; trois', 1.5)");
    db.execute("INSERT INTO " + table + " VALUES (2, NULL, 20)");
    const std::string path = dir.file("bizarre.csv");
    ASSERT_EQ(write_table_file(db, kOddTable, path), 2);
    // The column name contains quotes and is escaped like any field. The NULL text leaves nothing
    // between two separators, and 20 comes out as 20.0 because the column holds reals.
    EXPECT_EQ(read_file(path), kBom + "id;\"col \"\"x\"\" y\";amount\r\n1;\"un \"\"deux\"\"; "
                                      "trois\";1.5\r\n2;;20.0\r\n");
    // Sets the amounts to a value that is not in the file, so the merge has to restore them.
    db.execute("UPDATE " + table + " SET amount = 0");
    TableImportReport report;
    ASSERT_TRUE(import_table_file(db, kOddTable, path, false, report)) << report_text(report);
    EXPECT_EQ(text("SELECT group_concat(id || '|' || quote(" + quote_identifier(kOddColumn) +
                   ") || '|' || amount, ';') FROM " + table),
              "1|'un \"deux\"; trois'|1.5;2|NULL|20.0");

    // Through the folder export too.
    show("films");
    dialogs.expect_folder("Dossier où créer l'export (un sous-dossier daté sera créé)", dir.path);
    dialogs.expect_any("Export terminé", Answer::Ok, Buttons::Ok, Icon::Information);
    export_all_tables(w);
    const std::string exported = dir.file("Tempiro_export_20240315_142530/") + kOddTable + ".csv";
    // Byte for byte the same as the direct export, and under the table's own name: spaces and the
    // like are kept in the file name.
    EXPECT_EQ(read_file(exported), read_file(path));
}

// A file holds values, never statements: its names, headers and fields
// reach the database only as bound values or catalogue names.
TEST_F(TableButtons, FileContentsAndNamesNeverChangeTheStatement) {
    films({"HP5+"});
    // The second header and the first field of each line hold pieces of SQL. The header matches no
    // column and is ignored along with the numbers under it; the fields must be stored as plain
    // names.
    const std::string content = "name;\"name\"\") VALUES ('x'); DROP TABLE films; --\"\n"
                                "\"x'); DROP TABLE films; --\";1\n"
                                "\"\"\") OR 1=1 --\";2\n"
                                "a -- DELETE FROM films;3\n";
    TableImportReport report;
    ASSERT_TRUE(import("films", content, report)) << report_text(report);
    // Reported as read from the CSV, with the outer quotes removed and the doubled quote made
    // single.
    EXPECT_EQ(report.IgnoredColumns, "name\") VALUES ('x'); DROP TABLE films; --");
    // The film from the start plus three lines; a statement that had taken effect would have
    // changed this number.
    EXPECT_EQ(count("films"), 4);
    for (const char* name :
         {"x'); DROP TABLE films; --", "\") OR 1=1 --", "a -- DELETE FROM films"})
        EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM films WHERE name = ?", {name}), 1) << name;

    // A chosen file name with quotes and separators is only a path.
    show("films");
    const std::string odd_path = dir.file("l'export \"x\"; -- %_.csv");
    dialogs.expect_save("Exporter la table « films » en CSV", odd_path);
    export_table(w);
    EXPECT_EQ(statuses.back(), "4 ligne(s) exportée(s) vers " + odd_path);
    // Emptied first, so that the four films counted at the end can only come from the oddly named
    // file.
    db.execute("DELETE FROM films");
    dialogs.expect_open("Importer un CSV dans la table « films »", odd_path);
    dialogs.expect_any("Importer dans la table « films »", Answer::Yes, Buttons::YesNoCancel,
                       Icon::Warning);
    dialogs.expect("Import terminé", "4 ligne(s) importée(s).", Answer::Ok, Buttons::Ok,
                   Icon::Information);
    import_into_table(w);
    dialogs.verify_all_answered();
    EXPECT_EQ(count("films"), 4);

    // A table name is a file name inside the export folder, never a path.
    db.execute("CREATE TABLE \"../../évasion\" (v TEXT)");
    // Each slash becomes an underscore while the dots stay: without a separator, ".." no longer
    // leads to another folder.
    EXPECT_EQ(table_file_name("../../évasion"), ".._.._évasion.csv");
    dialogs.expect_folder("Dossier où créer l'export (un sous-dossier daté sera créé)", dir.path);
    dialogs.expect_any("Export terminé", Answer::Ok, Buttons::Ok, Icon::Information);
    export_all_tables(w);
    dialogs.verify_all_answered();
    EXPECT_TRUE(g_file_test(dir.file("Tempiro_export_20240315_142530/.._.._évasion.csv").c_str(),
                            G_FILE_TEST_EXISTS));
    // Two steps up from the dated folder lead out of dir.path, so a file created from the raw
    // table name would have been written outside the test's own directory.
    EXPECT_FALSE(
        g_file_test((std::string(g_get_tmp_dir()) + "/évasion.csv").c_str(), G_FILE_TEST_EXISTS));
}

} // namespace
} // namespace tempiro::test
