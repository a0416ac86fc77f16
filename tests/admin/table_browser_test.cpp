/*
 * Checks the word that opens the admin page, then the table browser behind it: table list,
 * columns, paging, sorting, search and the text shown in cells. A browser test fills a table by
 * SQL, loads it with show or choose_table, sets fields of w.browser and calls the matching action,
 * which reads those fields and reloads the page. The fields therefore have to be set before the
 * call. Results are read from the loaded rows, the total and the page text, all held in the same
 * w.browser.
 */
#include <gtest/gtest.h>

#include "admin/admin_fixture.h"
#include "admin/admin_state.h"
#include "admin/table_browser.h"
#include "storage/schema.h"

namespace tempiro::test {
namespace {

using AdminAccessTest = ServicesFixture;

// The word is compared without regard to case or to blanks around it, but accents, inner spaces
// and extra characters count. A blank reply is treated like a closed prompt, as Cancelled and not
// as a wrong word.
TEST_F(AdminAccessTest, TheConfirmationWord) {
    EXPECT_EQ(admin_prompt_text(),
              "ATTENTION : cette page donne un accès direct à toutes les tables.\nLes opérations "
              "sont délicates et IRRÉVERSIBLES.\n\nPour continuer, tapez le mot CONFIRMERACCES :");
    struct Case {
        std::optional<std::string> reply;
        AdminAccess access;
    } cases[] = {
        {"CONFIRMERACCES", AdminAccess::Granted},
        {"  confirmeracces  ", AdminAccess::Granted},
        {"\tConfirmerAcces ", AdminAccess::Granted},
        {"CONFIRMERACCES!", AdminAccess::WrongWord},
        {"CONFIRMER ACCES", AdminAccess::WrongWord},
        {"confirmeraccès", AdminAccess::WrongWord},
        {"", AdminAccess::Cancelled},
        {"    ", AdminAccess::Cancelled},
        {std::nullopt, AdminAccess::Cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.value_or("(fermé)"));
        dialogs.expect_prompt("Administration de la base", admin_prompt_text(), c.reply);
        EXPECT_EQ(confirm_admin_access(dialogs), c.access);
        // Checking inside the loop ties a prompt that was never shown to the case named by
        // SCOPED_TRACE.
        dialogs.verify_all_answered();
    }
}

struct Browser : AdminFixture {
    // A table of n rows: id, a REAL, a label.
    void make_numbers(int n) {
        db.execute("CREATE TABLE numbers (id INTEGER PRIMARY KEY, value REAL, label TEXT)");
        // One transaction around the loop spares a commit for each row.
        Transaction t(db);
        Stmt ins(db, "INSERT INTO numbers (value, label) VALUES (?, ?)");
        for (int i = 1; i <= n; ++i) {
            // SQLite refuses new bindings on a statement that has run and was not reset, so this
            // has to come before bind_all.
            ins.reset();
            ins.bind_all({static_cast<double>(i), "ligne " + std::to_string(i)});
            ins.run();
        }
        // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper,
        // not the calling test.
        ASSERT_TRUE(t.commit());
    }
    // The rowids of the loaded page in display order: enough to check a sort or a search with one
    // comparison.
    std::vector<std::int64_t> rowids() const {
        std::vector<std::int64_t> out;
        for (const auto& r : w.browser.rows)
            out.push_back(r.RowId);
        return out;
    }
};

// Opening starts afresh: the page size goes back to 100 whatever it was before, and the first
// table in alphabetical order is loaded at once.
TEST_F(Browser, OpeningListsEveryTableAndLoadsTheFirst) {
    w.browser.page_size = 500; // from an earlier opening
    open_admin_window(w);
    std::vector<std::string> expected(std::begin(kTableNames), std::end(kTableNames));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(w.browser.tables, expected);
    EXPECT_EQ(w.browser.table, "bath_rules");
    EXPECT_EQ(w.browser.page_size, 100);
    EXPECT_EQ(w.status_text, "");
    // Item 0 stands for insertion order, so column c of the table is item c + 1. The tests that
    // set w.browser.sort rely on this shift.
    EXPECT_EQ(sort_items(w.browser),
              (std::vector<std::string>{"(ordre d'insertion)", "id", "product", "dilution", "rule",
                                        "storage", "from_film", "to_film", "value", "unit",
                                        "per_ml", "source"}));
    // An empty table still has one page, so the text never reads 1 / 0.
    EXPECT_EQ(page_text(w.browser), "Page 1 / 1  -  0 ligne(s)");
    EXPECT_FALSE(can_go_back(w.browser));
    EXPECT_FALSE(can_go_forward(w.browser));
}

TEST_F(Browser, ColumnsComeFromTheCatalogue) {
    std::vector<AdminColumn> cols;
    ASSERT_EQ(load_columns(db, "dev_times", cols), 11);
    EXPECT_EQ(cols[0].Name, "id");
    EXPECT_EQ(cols[0].Type, "INTEGER");
    EXPECT_EQ(cols[0].Pk, 1);
    EXPECT_EQ(cols[5].Name, "temperature_c");
    EXPECT_EQ(cols[5].Type, "REAL");
    EXPECT_EQ(cols[5].NotNull, 1);
    EXPECT_EQ(cols[5].Pk, 0);
    EXPECT_EQ(cols[7].Name, "source");
    EXPECT_EQ(cols[8].Name, "user_modified");
    for (const auto& c : cols)
        EXPECT_EQ(c.Value, "");
    // The same vector is used again: load_columns replaces its content instead of adding to it,
    // and an unknown table leaves it empty and returns 0.
    ASSERT_EQ(load_columns(db, "settings", cols), 2);
    EXPECT_EQ(cols[0].Pk, 1);
    EXPECT_EQ(cols[1].NotNull, 0);
    EXPECT_EQ(load_columns(db, "absente", cols), 0);
    EXPECT_TRUE(cols.empty());
}

// 250 rows at 100 a page make three pages, the last one holding rows 201 to 250. The page field
// counts from 0 while the text counts from 1, so page 2 reads as Page 3. Going past either end
// changes nothing.
TEST_F(Browser, PagesOfTwoHundredAndFiftyRows) {
    make_numbers(250);
    show("numbers");
    EXPECT_EQ(page_text(w.browser), "Page 1 / 3  -  250 ligne(s)");
    EXPECT_EQ(w.browser.rows.size(), 100u);
    EXPECT_FALSE(can_go_back(w.browser));
    EXPECT_TRUE(can_go_forward(w.browser));

    last_page(w);
    EXPECT_EQ(page_text(w.browser), "Page 3 / 3  -  250 ligne(s)");
    ASSERT_EQ(w.browser.rows.size(), 50u);
    EXPECT_EQ(w.browser.rows.front().RowId, 201);
    EXPECT_TRUE(can_go_back(w.browser));
    EXPECT_FALSE(can_go_forward(w.browser));
    next_page(w); // already on the last
    EXPECT_EQ(w.browser.page, 2);
    previous_page(w);
    EXPECT_EQ(page_text(w.browser), "Page 2 / 3  -  250 ligne(s)");
    EXPECT_EQ(w.browser.rows.front().RowId, 101);
    first_page(w);
    previous_page(w);
    EXPECT_EQ(w.browser.page, 0);

    last_page(w);
    // At 500 a page only one page is left, so the index 2 reached by last_page has to go back to
    // 0. At 50 a page the same rows make five pages.
    choose_page_size(w, "500");
    EXPECT_EQ(page_text(w.browser), "Page 1 / 1  -  250 ligne(s)");
    EXPECT_EQ(w.browser.rows.size(), 250u);
    choose_page_size(w, "50");
    EXPECT_EQ(page_text(w.browser), "Page 1 / 5  -  250 ligne(s)");
}

// Blanks around the number are ignored; zero, negative numbers and texts that are no number fall
// back to 100.
TEST_F(Browser, PageSizeText) {
    struct Case {
        const char* text;
        int size;
    } cases[] = {{"50", 50},  {"100", 100}, {"200", 200}, {"500", 500},  {"0", 100},
                 {"-5", 100}, {"", 100},    {"abc", 100}, {" 200 ", 200}};
    for (const auto& c : cases)
        EXPECT_EQ(page_size_from_text(c.text), c.size) << c.text;
}

TEST_F(Browser, SearchMatchesTheTextFormOfEveryColumn) {
    make_numbers(30);
    // Gives row 5 a real NULL for the last search below, which must not find it by the word the
    // grid displays.
    db.execute("UPDATE numbers SET label = NULL WHERE id = 5");
    show("numbers");
    // The blanks around the text are trimmed before the search, otherwise nothing would match.
    w.browser.search = "  20 ";
    search_rows(w);
    // 20.0 in the REAL column of row 20; "ligne 20" in its label too.
    EXPECT_EQ(rowids(), (std::vector<std::int64_t>{20}));
    EXPECT_EQ(w.browser.rows[0].Text, (std::vector<std::string>{"20", "20.0", "ligne 20"}));
    EXPECT_EQ(page_text(w.browser), "Page 1 / 1  -  1 ligne(s)");

    w.browser.search = "LIGNE 1_"; // LIKE: any case, "_" one character
    search_rows(w);
    // The underscore needs one more character after the 1, so rows 10 to 19 match and "ligne 1"
    // does not.
    EXPECT_EQ(w.browser.total, 10);
    w.browser.search = "2%.0";
    search_rows(w);
    EXPECT_EQ(w.browser.total, 12); // 2.0, 12.0, 20.0 ... 29.0
    // A NULL matches nothing, not even the word shown for it.
    w.browser.search = "NULL";
    search_rows(w);
    EXPECT_EQ(w.browser.total, 0);

    clear_search(w);
    EXPECT_EQ(w.browser.search, "");
    EXPECT_EQ(w.browser.total, 30);
}

// A CR LF pair becomes one space, a lone CR or LF one space each, so a cell stays on one line. A
// real NULL and the text NULL look the same here; only the database tells them apart.
TEST_F(Browser, CellsShowNullAndLineBreaksAsSpaces) {
    db.execute("CREATE TABLE notes (a TEXT, b INTEGER, c BLOB)");
    db.execute("INSERT INTO notes VALUES (?, NULL, ?)", {"un\r\ndeux\ntrois\rquatre", ""});
    db.execute("INSERT INTO notes VALUES ('NULL', 7, x'41ff42')");
    show("notes");
    ASSERT_EQ(w.browser.rows.size(), 2u);
    EXPECT_EQ(w.browser.rows[0].Text,
              (std::vector<std::string>{"un deux trois quatre", "NULL", ""}));
    EXPECT_EQ(w.browser.rows[1].Text[0], "NULL");
    // The byte ff is not valid UTF-8 and is shown as U+FFFD. The literal is cut before B because B
    // is a hexadecimal digit and would be read as part of the \xBD escape.
    EXPECT_EQ(w.browser.rows[1].Text[2], "A\xEF\xBF\xBD"
                                         "B"); // shown, not sent raw to the grid
    for (const auto& [value, shown] : std::vector<std::pair<std::string, std::string>>{
             {"a\r\n\r\nb", "a  b"}, {"\n", " "}, {"\r\r", "  "}, {"sans", "sans"}})
        EXPECT_EQ(cell_text(value), shown);
}

// Rowids 2 and 4 hold k = 1, rowids 1, 3 and 5 hold k = 2. Descending order swaps the two groups
// but keeps the rowids rising inside each, so equal rows do not move around between pages.
TEST_F(Browser, EqualSortValuesKeepRowidOrder) {
    db.execute("CREATE TABLE t (k INTEGER, v TEXT)");
    for (auto [k, v] :
         std::vector<std::pair<int, const char*>>{{2, "a"}, {1, "b"}, {2, "c"}, {1, "d"}, {2, "e"}})
        db.execute("INSERT INTO t VALUES (?, ?)", {k, v});
    show("t");
    ASSERT_EQ(sort_items(w.browser)[1], "k");
    w.browser.sort = 1;
    change_sort(w);
    EXPECT_EQ(rowids(), (std::vector<std::int64_t>{2, 4, 1, 3, 5}));
    w.browser.descending = true;
    change_sort(w);
    EXPECT_EQ(rowids(), (std::vector<std::int64_t>{1, 3, 5, 2, 4}));
    // Insertion order ignores the check box.
    w.browser.sort = 0;
    change_sort(w);
    EXPECT_EQ(rowids(), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
}

TEST_F(Browser, LoadingATableResetsSortSearchAndPage) {
    make_numbers(250);
    show("numbers");
    w.browser.sort = 2;
    w.browser.descending = true;
    w.browser.search = "1";
    // 133 of the 250 rows contain a 1, which makes two pages, so last_page really leaves page 0
    // before the reset is checked.
    search_rows(w);
    last_page(w);
    const unsigned layout = w.browser.layout;
    // Choosing the table already shown counts as a full load: everything is reset, and the layout
    // number rises even though the columns are the same.
    choose_table(w, "numbers");
    EXPECT_EQ(w.browser.sort, 0);
    EXPECT_FALSE(w.browser.descending);
    EXPECT_EQ(w.browser.search, "");
    EXPECT_EQ(w.browser.page, 0);
    EXPECT_EQ(w.browser.total, 250);
    EXPECT_GT(w.browser.layout, layout);
}

// The first column is 90 wide whatever its name. After it, names containing name or label, with
// name found in any case, get 240 and the others 130.
TEST_F(Browser, GridColumnWidths) {
    struct Case {
        const char* name;
        std::size_t index;
        int width;
    } cases[] = {{"id", 0, 90},          {"name", 0, 90},      {"name", 1, 240},
                 {"step_label", 3, 240}, {"FilmName", 2, 240}, {"duration_sec", 1, 130},
                 {"nom", 1, 130}};
    for (const auto& c : cases)
        EXPECT_EQ(grid_column_width(AdminColumn{c.name, "", 0, 0, ""}, c.index), c.width) << c.name;
}

// The browser still holds the name of a table that is gone. The refresh must empty the rows and
// the total instead of leaving old ones on screen, and the reason stays available in last_error.
TEST_F(Browser, AFailingQueryLeavesAnEmptyPageWithoutADialog) {
    make_numbers(3);
    show("numbers");
    db.execute("DROP TABLE numbers");
    refresh_page(db, w.browser);
    EXPECT_TRUE(w.browser.rows.empty());
    EXPECT_EQ(w.browser.total, 0);
    EXPECT_EQ(page_text(w.browser), "Page 1 / 1  -  0 ligne(s)");
    EXPECT_EQ(db.last_error(), "table introuvable : numbers");

    choose_table(w, "absente");
    EXPECT_TRUE(w.browser.columns.empty());
    EXPECT_EQ(sort_items(w.browser), std::vector<std::string>{"(ordre d'insertion)"});
    EXPECT_EQ(w.browser.total, 0);
}

TEST_F(Browser, NamesWithQuotesAndSpaces) {
    create_odd_table(db);
    db.execute("INSERT INTO " + quote_identifier(kOddTable) + " VALUES (1, 'un \"deux\"', 1.5)");
    db.execute("INSERT INTO " + quote_identifier(kOddTable) + " VALUES (2, 'trois', 20)");
    open_admin_window(w);
    EXPECT_NE(std::find(w.browser.tables.begin(), w.browser.tables.end(), kOddTable),
              w.browser.tables.end());
    choose_table(w, kOddTable);
    ASSERT_EQ(w.browser.columns.size(), 3u);
    EXPECT_EQ(w.browser.columns[1].Name, kOddColumn);
    EXPECT_EQ(w.browser.total, 2);
    // Item 3 is the amount column: 20 comes before 1.5 in descending order. Item 2 is the text
    // column, still descending, where "un" comes before "trois".
    w.browser.sort = 3;
    w.browser.descending = true;
    change_sort(w);
    EXPECT_EQ(rowids(), (std::vector<std::int64_t>{2, 1}));
    w.browser.sort = 2;
    change_sort(w);
    EXPECT_EQ(rowids(), (std::vector<std::int64_t>{1, 2}));
    w.browser.search = "\"deux\"";
    search_rows(w);
    EXPECT_EQ(rowids(), (std::vector<std::int64_t>{1}));
}

// Texts that hold numbers sort as people count them, as in every list.
TEST_F(Browser, TextColumnsSortAsPeopleCount) {
    db.execute("CREATE TABLE t (iso TEXT, dilution TEXT, n INTEGER)");
    db.execute("INSERT INTO t VALUES ('1600', '1+100', 3), ('200', '1+25', 20), "
               "('400', '1+9', 100)");
    show("t");
    auto column = [&](size_t c) {
        std::vector<std::string> out;
        for (const auto& r : w.browser.rows)
            out.push_back(r.Text[c]);
        return out;
    };
    using V = std::vector<std::string>;
    // In plain text order 1600 would come before 200, and 1+100 before 1+25 and 1+9. The expected
    // lists follow the numbers inside the texts: 9, 25, 100 for the dilution gives 400, 200, 1600.
    // The INTEGER column sorts by value as usual.
    for (const auto& [sort, expected] :
         {std::pair{1, V{"200", "400", "1600"}}, std::pair{2, V{"400", "200", "1600"}},
          std::pair{3, V{"1600", "200", "400"}}}) {
        w.browser.sort = sort;
        change_sort(w);
        EXPECT_EQ(column(0), expected) << sort;
    }
    w.browser.sort = 1;
    w.browser.descending = true;
    change_sort(w);
    EXPECT_EQ(column(0), (V{"1600", "400", "200"}));
}

// A declared column named rowid takes over that name in SQL, so the real row number has to be read
// under another alias such as _rowid_. Otherwise the ids would be 'z' and 'a', and the
// modification could not find its row.
TEST_F(Browser, AColumnNamedRowidDoesNotHideTheRealOne) {
    db.execute("CREATE TABLE t (rowid TEXT, v TEXT)");
    db.execute("INSERT INTO t VALUES ('z', 'un')");
    db.execute("INSERT INTO t VALUES ('a', 'deux')");
    show("t");
    EXPECT_EQ(rowids(), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(w.browser.rows[1].Text, (std::vector<std::string>{"a", "deux"}));
    select_where_first_cell({"a"});
    answer_edit({{"v", "modifiée"}});
    modify_row(w);
    EXPECT_EQ(text("SELECT group_concat(v, ',') FROM (SELECT v FROM t ORDER BY _rowid_)"),
              "un,modifiée");
}

// Whatever the search holds, the statement stays the same: the text is a
// bound value, so quotes, comments and separators are only looked for.
TEST_F(Browser, SearchTextNeverChangesTheStatement) {
    db.execute("CREATE TABLE t (v TEXT)");
    const std::vector<std::string> hostile = {
        "') OR 1=1 --", "' OR '1'='1",           "\" OR 1=1 --", "x'; DROP TABLE t; --",
        "%' --",        "1); DELETE FROM t; --", "*/ OR /*",
    };
    // Each text is stored behind a prefix, so searching for it must find at least its own row.
    for (const auto& h : hostile)
        db.execute("INSERT INTO t VALUES (?)", {"contient " + h});
    db.execute("INSERT INTO t VALUES ('autre')");
    show("t");
    for (const auto& h : hostile) {
        SCOPED_TRACE(h);
        w.browser.search = h;
        search_rows(w);
        // Some share text with one another ("--"); none matches "autre" and
        // none matches everything.
        EXPECT_GE(w.browser.total, 1);
        // There are eight rows with "autre". A condition turned true for every row by the search
        // text would return all eight.
        EXPECT_LT(w.browser.total, static_cast<std::int64_t>(hostile.size()) + 1);
        for (const auto& r : w.browser.rows)
            EXPECT_NE(r.Text[0], "autre");
    }
    EXPECT_EQ(count("t"), static_cast<std::int64_t>(hostile.size()) + 1);
    // Run as SQL this would be true for every row; looked for as text it occurs in a single one.
    w.browser.search = "' OR '1'='1";
    search_rows(w);
    EXPECT_EQ(w.browser.total, 1);
}

} // namespace
} // namespace tempiro::test
