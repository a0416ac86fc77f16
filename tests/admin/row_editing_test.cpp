/*
 * Exercises adding, modifying, duplicating and deleting rows of the admin grid on a live SQLite
 * database, from the binding of one typed text up to complete dialogs. A test usually loads a
 * table with show, selects rows, queues the edit dialog's reply with answer_edit and the message
 * boxes with dialogs.expect, then calls the action on w. Replies must be queued before the action,
 * which consumes them while it runs. Outcomes are read back from three places: SQL queries for
 * what was stored, edits for what the dialog was given, and statuses for what the user was told.
 */
#include <gtest/gtest.h>

#include "admin/admin_fixture.h"
#include "admin/row_editing.h"

namespace tempiro::test {
namespace {

struct RowEditing : AdminFixture {
    // typeof() and quote() of the one value stored in t.v.
    std::string stored(const std::string& table = "t", const std::string& column = "v",
                       std::int64_t rowid = 1) {
        // typeof() shows the storage class SQLite settled on, and quote() tells a real NULL from
        // the text 'NULL': the first reads null:NULL, the second text:'NULL'.
        return text("SELECT typeof(" + quote_identifier(column) + ") || ':' || quote(" +
                        quote_identifier(column) + ") FROM " + quote_identifier(table) +
                        " WHERE rowid = ?",
                    {static_cast<long long>(rowid)});
    }
    // A film or developer already present is kept by OR IGNORE, so several lines can share one.
    // Both ids are then looked up by name, which spares the caller from knowing them.
    void add_line(const char* film, const char* developer, double temperature, int seconds) {
        db.execute("INSERT OR IGNORE INTO films (name) VALUES (?)", {film});
        db.execute("INSERT OR IGNORE INTO developers (name) VALUES (?)", {developer});
        // The values follow the order of the question marks: the two selected ones first, then the
        // two names of the WHERE clause.
        db.execute("INSERT INTO dev_times (film_id, developer_id, temperature_c, duration_sec) "
                   "SELECT f.id, d.id, ?, ? FROM films f, developers d WHERE f.name = ? AND "
                   "d.name = ?",
                   {temperature, seconds, film, developer});
    }
};

// The declared type decides how a text is read. A decimal comma becomes a point in numeric columns
// only, and an empty text is NULL there but an empty text in a text or untyped column. The word
// NULL counts only in capitals and without spaces around it, whatever the type. A text that is no
// number is kept as text even in an INTEGER column.
TEST_F(RowEditing, BindingATypedText) {
    struct Case {
        const char* type;
        const char* value;
        const char* stored;
    } cases[] = {
        {"REAL", "20,5", "real:20.5"},     {"REAL", " 20.5 ", "real:20.5"},
        {"TEXT", "20,5", "text:'20,5'"},   {"TEXT", " a ", "text:' a '"},
        {"TEXT", "", "text:''"},           {"", "", "text:''"},
        {"VARCHAR(20)", "", "text:''"},    {"INTEGER", "", "null:NULL"},
        {"INTEGER", " 42 ", "integer:42"}, {"INTEGER", "abc", "text:'abc'"},
        {"INTEGER", "NULL", "null:NULL"},  {"TEXT", "NULL", "null:NULL"},
        {"TEXT", "null", "text:'null'"},   {"TEXT", " NULL", "text:' NULL'"},
        {"NUMERIC", "1,5", "real:1.5"},    {"DOUBLE", "", "null:NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " <" + c.value + ">");
        // A new table for each case gives v the declared type under test and puts the single row
        // back at rowid 1, where stored() looks by default.
        db.execute("DROP TABLE IF EXISTS t");
        db.execute(std::string("CREATE TABLE t (v ") + c.type + ")");
        Stmt s(db, "INSERT INTO t (v) VALUES (?)");
        // The parameter index starts at 0 here. The fields of AdminColumn are name, type, NOT NULL
        // flag, primary key position and value.
        bind_value(s, 0, c.value, AdminColumn{"v", c.type, 0, 0, ""});
        ASSERT_TRUE(s.run());
        EXPECT_EQ(stored(), c.stored);
    }
}

// An integer key needs both an integer type, in any case, and a non-zero key position: n is one at
// position 2, k is not because its position is 0. The label shows the type in lower case, then PK,
// then NOT NULL, and drops the brackets when there is nothing to put in them.
TEST_F(RowEditing, ColumnKindsLabelsAndDialogSize) {
    struct Case {
        AdminColumn column;
        bool integer_key, text_like;
        const char* label;
    } cases[] = {
        {{"id", "INTEGER", 0, 1, ""}, true, false, "id  [integer, PK]"},
        {{"n", "BigInt", 1, 2, ""}, true, false, "n  [bigint, PK, NOT NULL]"},
        {{"setting_key", "TEXT", 0, 1, ""}, false, true, "setting_key  [text, PK]"},
        {{"name", "TEXT", 1, 0, ""}, false, true, "name  [text, NOT NULL]"},
        {{"v", "", 0, 0, ""}, false, true, "v"},
        {{"c", "NCHAR(5)", 0, 0, ""}, false, true, "c  [nchar(5)]"},
        {{"t", "REAL", 1, 0, ""}, false, false, "t  [real, NOT NULL]"},
        {{"k", "INTEGER", 1, 0, ""}, false, false, "k  [integer, NOT NULL]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column.Name);
        EXPECT_EQ(is_integer_key(c.column), c.integer_key);
        EXPECT_EQ(is_text_like(c.column), c.text_like);
        EXPECT_EQ(edit_label(c.column), c.label);
        // The second argument tells whether a row is being added. An integer key is locked only
        // while modifying; when adding, every entry can be typed in.
        EXPECT_EQ(entry_read_only(c.column, false), c.integer_key);
        EXPECT_FALSE(entry_read_only(c.column, true));
    }
    struct Size {
        std::size_t n;
        int area, height;
    } sizes[] = {{0, 10, 120}, {2, 78, 188}, {13, 452, 562}, {14, 460, 570}, {40, 460, 570}};
    // Each field takes 34 pixels and 10 are added once, so 2 fields give 78 and 13 give 452. 14
    // fields would give 486 and are held at 460, as 40 are. The dialog is always 110 higher than
    // its field area.
    for (const auto& s : sizes) {
        EditDialogLayout l = edit_dialog_layout(s.n);
        EXPECT_EQ(l.field_area_height, s.area) << s.n;
        EXPECT_EQ(l.height, s.height) << s.n;
        EXPECT_EQ(l.width, 580);
    }
}

TEST_F(RowEditing, AddingAFilm) {
    show("films");
    answer_edit({{"name", "HP5+"}});
    // Only the name was typed. The empty id entry leaves the key to SQLite, which gives 1 to the
    // first row.
    add_row(w);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].title, "Ajouter une ligne - films");
    EXPECT_TRUE(edits[0].add);
    for (const auto& c : edits[0].columns)
        EXPECT_EQ(c.Value, "");
    EXPECT_EQ(text("SELECT id || ':' || name FROM films"), "1:HP5+");
    EXPECT_EQ(statuses, std::vector<std::string>{"Ligne ajoutée dans films."});
    EXPECT_EQ(w.browser.total, 1); // the page is refreshed

    // Both entries empty: DEFAULT VALUES, refused on the NOT NULL name.
    answer_edit({});
    dialogs.expect("Ajout impossible",
                   "La base a refusé la ligne (contrainte non respectée ?).\n\nvaleur obligatoire "
                   "manquante (films.name)",
                   Answer::Ok, Buttons::Ok, Icon::Error);
    add_row(w);
    dialogs.verify_all_answered();
    // Annuler changes nothing.
    cancel_edit();
    add_row(w);
    // Neither the refused row nor the cancelled dialog adds a row or a status line, so both counts
    // still come from the first addition.
    EXPECT_EQ(count("films"), 1);
    EXPECT_EQ(statuses.size(), 1u);
}

// When adding, an empty entry leaves its column to the DEFAULT clause, while the word NULL is an
// explicit value that overrides it.
TEST_F(RowEditing, NullWordAndEmptyEntries) {
    db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER NOT NULL DEFAULT 3, "
               "s TEXT DEFAULT 'déf', r REAL)");
    show("t");
    answer_edit({{"s", "null"}, {"r", "20,5"}});
    add_row(w);
    // The four values run together: id 1 from SQLite, n 3 from its default, s the lower-case text
    // 'null', r 20.5 from the decimal comma.
    EXPECT_EQ(text("SELECT quote(id) || quote(n) || quote(s) || quote(r) FROM t"), "13'null'20.5");
    // Typing NULL in a NOT NULL column is the database's to refuse.
    answer_edit({{"n", "NULL"}});
    dialogs.expect("Ajout impossible",
                   "La base a refusé la ligne (contrainte non respectée ?).\n\nvaleur obligatoire "
                   "manquante (t.n)",
                   Answer::Ok, Buttons::Ok, Icon::Error);
    add_row(w);
    dialogs.verify_all_answered();
    answer_edit({{"s", "NULL"}});
    add_row(w);
    // The refused row took no rowid, so this one is row 2. Its s is NULL although the column has a
    // default, and its n, left empty, still gets 3.
    EXPECT_EQ(stored("t", "s", 2), "null:NULL");
    EXPECT_EQ(stored("t", "n", 2), "integer:3");
}

// Each action warns under its own title and stops before any edit dialog or confirmation. Only
// deletion speaks of several rows, since it alone accepts them.
TEST_F(RowEditing, NothingSelected) {
    show("films");
    dialogs.expect("Modifier", "Sélectionnez d'abord une ligne dans la grille.", Answer::Ok,
                   Buttons::Ok, Icon::Warning);
    modify_row(w);
    dialogs.expect("Dupliquer", "Sélectionnez d'abord une ligne dans la grille.", Answer::Ok,
                   Buttons::Ok, Icon::Warning);
    duplicate_row(w);
    dialogs.expect("Supprimer", "Sélectionnez d'abord une ou plusieurs lignes dans la grille.",
                   Answer::Ok, Buttons::Ok, Icon::Warning);
    delete_selection(w);
    dialogs.verify_all_answered();
    // Positions outside the page do not count as a selection.
    w.selection = {7, -1};
    EXPECT_TRUE(selected_rows(w).empty());
}

// Selection may arrive in any order and hold duplicates; selected_rows sorts it and keeps each
// position once, so {3, 1, 3, 0} becomes {0, 1, 3}.
TEST_F(RowEditing, SelectedRowsAreAscendingPositions) {
    for (const char* name : {"A", "B", "C", "D"})
        db.execute("INSERT INTO films (name) VALUES (?)", {name});
    show("films");
    w.selection = {3, 1, 3, 0};
    EXPECT_EQ(selected_rows(w), (std::vector<int>{0, 1, 3}));
}

TEST_F(RowEditing, ModifyingAStepKeepsItsKey) {
    show("steps");
    select_where_first_cell({"2"});
    // A new id is sent along with the label on purpose: the key is read-only in a modification, so
    // 99 must be ignored and row 2 must keep its number.
    answer_edit({{"label", "Arrêt 30 s"}, {"id", "99"}});
    modify_row(w);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].title, "Modifier une ligne - steps");
    EXPECT_FALSE(edits[0].add);
    EXPECT_EQ(edits[0].columns[0].Value, "2");
    EXPECT_EQ(edits[0].columns[3].Value, "Bain d'arrêt");
    EXPECT_TRUE(entry_read_only(edits[0].columns[0], false));
    EXPECT_EQ(text("SELECT label FROM steps WHERE id = 2"), "Arrêt 30 s");
    EXPECT_EQ(count("steps"), 4);
    EXPECT_EQ(statuses, std::vector<std::string>{"Ligne modifiée dans steps."});
    // The grid shows the new label without a separate refresh, because a successful modification
    // reloads the page.
    EXPECT_EQ(w.browser.rows[1].Text[3], "Arrêt 30 s");
}

// A text primary key is not an integer key, so its entry stays editable and the row can be renamed
// while its value is kept.
TEST_F(RowEditing, ModifyingASettingsKey) {
    db.execute("INSERT INTO settings VALUES ('ui_scale', '1.5')");
    show("settings");
    select_where_first_cell({"ui_scale"});
    answer_edit({{"setting_key", "ui_scale_old"}});
    modify_row(w);
    EXPECT_FALSE(entry_read_only(edits.at(0).columns[0], false));
    EXPECT_EQ(text("SELECT setting_key || '=' || setting_value FROM settings"), "ui_scale_old=1.5");
}

// A modification writes back only what was changed: the other values stay
// exactly as stored, although their entries show them as text.
TEST_F(RowEditing, UntouchedValuesStayExactlyAsStored) {
    db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, word TEXT, lines TEXT, r REAL, "
               "n INTEGER, b BLOB, label TEXT)");
    // These values would not survive a trip through their entries: the text 'NULL' would be bound
    // as a real NULL, the blob is not text, and 0.1 + 0.2 is shown as 0.3, which is a different
    // double.
    db.execute("INSERT INTO t VALUES (1, 'NULL', ?, 0.1 + 0.2, 7, x'00ff', 'avant')",
               {"un\r\ndeux\ntrois"});
    const std::string before =
        text("SELECT quote(word) || quote(lines) || quote(r) || quote(n) || quote(b) FROM t");
    show("t");
    select_where_first_cell({"1"});
    answer_edit({{"label", "après"}});
    modify_row(w);
    // The dialog starts from the stored values, line breaks kept.
    EXPECT_EQ(edits.at(0).columns[2].Value, "un\r\ndeux\ntrois");
    EXPECT_EQ(edits.at(0).columns[3].Value, "0.3");
    EXPECT_EQ(text("SELECT quote(word) || quote(lines) || quote(r) || quote(n) || quote(b) FROM t"),
              before);
    EXPECT_EQ(stored("t", "word"), "text:'NULL'");
    // The comparison is exact on purpose. Writing the displayed 0.3 back would change the last
    // bits of the number and fail here.
    EXPECT_EQ(db.query_double("SELECT r FROM t"), 0.1 + 0.2);
    EXPECT_EQ(text("SELECT label FROM t"), "après");

    // Nothing changed: nothing written, and said so as for any change.
    select_where_first_cell({"1"});
    answer_edit({});
    modify_row(w);
    EXPECT_EQ(text("SELECT quote(word) || quote(lines) || quote(r) || quote(n) || quote(b) FROM t"),
              before);
    EXPECT_EQ(statuses.back(), "Ligne modifiée dans t.");
}

// In a modification an emptied entry is a change to write, not a request for the default: NULL in
// a numeric column, an empty text in a text column. The s column starts empty and is not touched,
// so it must not turn into NULL.
TEST_F(RowEditing, EmptiedEntriesOfAModification) {
    db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT, n INTEGER, m INTEGER NOT NULL)");
    db.execute("INSERT INTO t VALUES (1, '', 5, 6)");
    show("t");
    select_where_first_cell({"1"});
    answer_edit({{"n", ""}});
    modify_row(w);
    EXPECT_EQ(stored("t", "s"), "text:''");
    EXPECT_EQ(stored("t", "n"), "null:NULL");

    select_where_first_cell({"1"});
    // Emptying a numeric entry binds NULL, which NOT NULL refuses; the stored 6 must survive the
    // failed update.
    answer_edit({{"m", ""}});
    dialogs.expect(
        "Modification impossible",
        "La base a refusé la modification (contrainte non respectée ?).\n\nvaleur obligatoire "
        "manquante (t.m)",
        Answer::Ok, Buttons::Ok, Icon::Error);
    modify_row(w);
    dialogs.verify_all_answered();
    EXPECT_EQ(stored("t", "m"), "integer:6");

    // The entry was emptied from a text: an empty text.
    db.execute("UPDATE t SET s = 'x'");
    // The UPDATE went straight to the database, so the page is reloaded before a row is picked
    // from it.
    refresh_page(db, w.browser);
    select_where_first_cell({"1"});
    answer_edit({{"s", ""}});
    modify_row(w);
    EXPECT_EQ(stored("t", "s"), "text:''");
}

// The grid still shows the row when the action starts, so modify_row has to look it up again. It
// warns instead of opening the dialog, then reloads the page, which brings the total down to 0.
TEST_F(RowEditing, ARowDeletedMeanwhile) {
    db.execute("INSERT INTO films (name) VALUES ('A')");
    show("films");
    select_where_first_cell({"1"});
    db.execute("DELETE FROM films");
    dialogs.expect("Modifier", "La ligne sélectionnée n'existe plus dans la table.", Answer::Ok,
                   Buttons::Ok, Icon::Warning);
    modify_row(w);
    dialogs.verify_all_answered();
    EXPECT_EQ(w.browser.total, 0);
}

TEST_F(RowEditing, DuplicatingARow) {
    add_line("HP5+", "ID-11", 20.0, 600);
    // The line break checks that a duplicate carries the stored text over, not the one-line form
    // shown in the grid.
    db.execute("UPDATE dev_times SET dilution = ?", {"1+1\nstock"});
    show("dev_times");
    select_where_first_cell({"1"});
    // Unchanged: refused by the UNIQUE constraint, and said so.
    answer_edit({});
    dialogs.expect(
        "Ajout impossible",
        "La base a refusé la ligne (contrainte non respectée ?).\n\nvaleur déjà présente "
        "(dev_times.film_id, dev_times.developer_id, dev_times.dilution, "
        "dev_times.iso, dev_times.temperature_c doit être unique)",
        Answer::Ok, Buttons::Ok, Icon::Error);
    duplicate_row(w);
    dialogs.verify_all_answered();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].title, "Dupliquer une ligne - dev_times");
    EXPECT_TRUE(edits[0].add);
    EXPECT_EQ(edits[0].columns[0].Value, ""); // a new key
    EXPECT_EQ(edits[0].columns[5].Value, "20.0");

    select_where_first_cell({"1"});
    // The temperature belongs to the UNIQUE constraint, so changing it alone is enough for the
    // copy to be accepted.
    answer_edit({{"temperature_c", "21,5"}});
    duplicate_row(w);
    EXPECT_EQ(text("SELECT group_concat(id || '|' || dilution || '|' || temperature_c || '|' || "
                   "duration_sec, ';') FROM dev_times"),
              "1|1+1\nstock|20.0|600;2|1+1\nstock|21.5|600");
    EXPECT_EQ(statuses.back(), "Ligne ajoutée dans dev_times.");
}

// Entries left alone are copied from the source row as stored, not rebuilt from their text. So
// 'NULL' stays a text, one third keeps all its bits, and the empty e does not fall back to its
// default 'd'.
TEST_F(RowEditing, ADuplicateCopiesUntouchedValuesInTheirOwnType) {
    db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, word TEXT, r REAL, e TEXT DEFAULT 'd', "
               "label TEXT)");
    db.execute("INSERT INTO t VALUES (5, 'NULL', 1.0 / 3, '', 'a')");
    show("t");
    select_where_first_cell({"5"});
    answer_edit({{"label", "b"}});
    duplicate_row(w);
    // The new key is 6, one above the highest rowid in the table.
    EXPECT_EQ(text("SELECT quote(id) || ',' || quote(word) || ',' || quote(e) || ',' || "
                   "quote(label) FROM t WHERE id <> 5"),
              "6,'NULL','','b'");
    EXPECT_EQ(db.query_double("SELECT r FROM t WHERE id = 6"), 1.0 / 3);
    // A key typed by hand is used; an emptied entry takes the default.
    select_where_first_cell({"5"});
    answer_edit({{"id", "40"}, {"word", ""}});
    duplicate_row(w);
    // The emptied word has no DEFAULT clause and so becomes NULL, while e was not touched and is
    // copied as an empty text.
    EXPECT_EQ(text("SELECT quote(word) || ',' || quote(e) FROM t WHERE id = 40"), "NULL,''");
}

// Developer 1 is ID-11, which two of the three dev_times lines use. Deleting it takes both along
// and leaves the Rodinal line, yet the status counts only the one developer row.
TEST_F(RowEditing, DeletingCascadesAndCountsTheTableOnly) {
    add_line("HP5+", "ID-11", 20.0, 600);
    add_line("FP4", "ID-11", 20.0, 500);
    add_line("FP4", "Rodinal", 20.0, 700);
    show("developers");
    select_where_first_cell({"1"});
    // The default button is part of what is checked: it must be No, so that pressing Enter by
    // habit deletes nothing.
    dialogs
        .expect("Supprimer",
                "Supprimer 1 ligne(s) de la table « developers » ?\n\nCette opération est "
                "IRRÉVERSIBLE. Les lignes liées peuvent être supprimées en cascade.",
                Answer::Yes, Buttons::YesNo, Icon::Warning)
        .with_default(Answer::No);
    delete_selection(w);
    dialogs.verify_all_answered();
    EXPECT_EQ(statuses, std::vector<std::string>{"1 ligne(s) supprimée(s) de developers."});
    EXPECT_EQ(count("developers"), 1);
    EXPECT_EQ(count("dev_times"), 1);
    EXPECT_EQ(w.browser.total, 1);

    // No: nothing deleted.
    ASSERT_EQ(w.browser.rows.size(), 1u);
    // The id of the remaining developer is read from the grid rather than assumed.
    select_where_first_cell({w.browser.rows[0].Text.at(0)});
    dialogs.expect_any("Supprimer", Answer::No, Buttons::YesNo, Icon::Warning);
    delete_selection(w);
    dialogs.verify_all_answered();
    EXPECT_EQ(count("developers"), 1);
}

TEST_F(RowEditing, ADeletionFailingHalfWayIsUndone) {
    for (const char* name : {"A", "B", "C"})
        db.execute("INSERT INTO films (name) VALUES (?)", {name});
    // A and B can be deleted but C cannot. RAISE(ABORT) undoes only the statement it interrupts
    // and leaves an open transaction open, hence the checks below that all three films are back
    // and that no transaction remains.
    db.execute("CREATE TRIGGER keep_c BEFORE DELETE ON films WHEN old.name = 'C' "
               "BEGIN SELECT RAISE(ABORT, 'film protégé'); END");
    show("films");
    w.selection = {0, 1, 2};
    dialogs.expect_any("Supprimer", Answer::Yes, Buttons::YesNo, Icon::Warning);
    dialogs.expect("Suppression impossible", "Aucune ligne n'a été supprimée.\n\nfilm protégé",
                   Answer::Ok, Buttons::Ok, Icon::Error);
    delete_selection(w);
    dialogs.verify_all_answered();
    EXPECT_EQ(count("films"), 3);
    EXPECT_FALSE(db.in_transaction());
    // The result counts rows really deleted: A and B go, 99 matches nothing, so it is 2 and not 3.
    EXPECT_EQ(delete_rows(db, "films", {1, 2, 99}), 2);
}

// Takes one table through adding, modifying, duplicating and deleting, since each action builds
// its own SQL around the table name. The status line shows that name as it is, without SQL
// quoting.
TEST_F(RowEditing, NamesWithQuotesAndSpaces) {
    create_odd_table(db);
    show(kOddTable);
    answer_edit({{kOddColumn, "valeur \"citée\""}, {"amount", "2,25"}});
    add_row(w);
    EXPECT_EQ(statuses.back(), "Ligne ajoutée dans " + kOddTable + ".");
    select_where_first_cell({"1"});
    answer_edit({{kOddColumn, "autre"}});
    modify_row(w);
    select_where_first_cell({"1"});
    answer_edit({});
    duplicate_row(w);
    // The duplicate comes after the modification, so both rows read autre; the amount typed as
    // 2,25 was stored as the number 2.25.
    EXPECT_EQ(text("SELECT group_concat(id || '|' || " + quote_identifier(kOddColumn) +
                   " || '|' || amount, ';') FROM " + quote_identifier(kOddTable)),
              "1|autre|2.25;2|autre|2.25");
    w.selection = {0, 1};
    dialogs.expect_any("Supprimer", Answer::Yes, Buttons::YesNo, Icon::Warning);
    delete_selection(w);
    EXPECT_EQ(count(kOddTable), 0);
}

// What is typed in an entry is a value, whatever it looks like.
TEST_F(RowEditing, CellValuesNeverChangeTheStatement) {
    const std::vector<std::string> hostile = {
        "x'); DROP TABLE films; --", "' OR 1=1 --", "\") OR 1=1 --",
        "a; DELETE FROM films",      "%_%",         "-- commentaire",
        "\"; DROP TABLE steps; --",
    };
    show("films");
    for (const auto& h : hostile) {
        answer_edit({{"name", h}});
        add_row(w);
    }
    // One row per text: a text that ran as SQL could have dropped the table, emptied it or failed
    // to insert.
    EXPECT_EQ(count("films"), static_cast<std::int64_t>(hostile.size()));
    for (const auto& h : hostile)
        EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM films WHERE name = ?", {h}), 1) << h;
    EXPECT_EQ(count("steps"), 4);

    // In a numeric column a typed text is still only a value.
    show("steps");
    select_where_first_cell({"1"});
    // Numeric affinity converts only a text that is a number as a whole, so these are stored
    // complete, as text.
    answer_edit({{"duration_sec", "1) OR 1=1 --"}, {"position", "0; DELETE FROM steps"}});
    modify_row(w);
    EXPECT_EQ(count("steps"), 4);
    EXPECT_EQ(text("SELECT duration_sec || '|' || position FROM steps WHERE id = 1"),
              "1) OR 1=1 --|0; DELETE FROM steps");
}

} // namespace
} // namespace tempiro::test
