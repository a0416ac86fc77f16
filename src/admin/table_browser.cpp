/*
 * Shows any table one page at a time, as text, from a browser state that holds the table, its
 * columns, the search, the sort and the page. Loading a table resets that state and then refreshes
 * it; a refresh counts the matching rows, brings the page into range and only then reads the rows.
 * The count and the rows share one filter with a placeholder for each column, so the SQL builders
 * and the search binding must change together. The remaining functions turn the state into labels,
 * widths and choices, or clean a text for its cell.
 */
#include "admin/table_browser.h"

#include <algorithm>
#include <charconv>
#include <glib.h>
#include <sqlite3.h>

#include "admin/row_editing.h"
#include "base/glib_handles.h"
#include "base/list_order.h"
#include "base/values.h"
#include "storage/db.h"

namespace tempiro {

std::vector<std::string> list_tables(Db& db) {
    std::vector<std::string> out;
    Stmt s(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
               "ORDER BY name");
    while (s.step())
        out.push_back(s.text(0));
    // The loop ends the same way at the last row and on an error, so the names read before a
    // failure are still returned.
    if (s.failed()) db.set_last_error(db.sqlite_error());
    return out;
}

int load_columns(Db& db, std::string_view table, std::vector<AdminColumn>& columns) {
    columns.clear();
    Stmt s(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)", {table});
    while (s.step()) {
        AdminColumn c;
        s.read_into(c.Name, c.Type, c.NotNull, c.Pk);
        columns.push_back(std::move(c));
    }
    if (s.failed()) db.set_last_error(db.sqlite_error());
    return static_cast<int>(columns.size());
}

std::string rowid_name(const std::vector<AdminColumn>& columns) {
    // A column named "rowid" hides the real one under that name; SQLite
    // keeps the other two aliases for that case.
    for (const char* alias : {"rowid", "_rowid_", "oid"}) {
        bool taken = std::any_of(columns.begin(), columns.end(), [&](const AdminColumn& c) {
            // SQLite ignores case in column names, so a column "RowID" also hides the first alias
            // and "_rowid_" is taken.
            return ascii_lower(c.Name) == alias;
        });
        if (!taken) return alias;
    }
    return "rowid";
}

void load_table(Db& db, TableBrowser& b, const std::string& name) {
    b.table = name;
    b.page = 0;
    load_columns(db, name, b.columns);
    // The sort is a position in the column list, so it would point at an unrelated column of the
    // new table.
    b.sort = 0;
    b.descending = false;
    b.search.clear();
    // refresh_page leaves this counter alone, so paging or searching within a table does not
    // change it.
    ++b.layout;
    refresh_page(db, b);
}

namespace {

std::string filter_sql(const TableBrowser& b) {
    std::string out = " WHERE ";
    for (std::size_t i = 0; i < b.columns.size(); ++i) {
        // One matching column is enough to keep a row. A NULL matches no pattern here, even though
        // its cell is shown as "NULL".
        if (i) out += " OR ";
        out += "CAST(" + quote_identifier(b.columns[i].Name) + " AS TEXT) LIKE ?";
    }
    return out;
}

bool sorting(const TableBrowser& b) {
    // Columns count from 1, since 0 stands for insertion order; a position past the last column
    // also falls back to that order.
    return b.sort >= 1 && static_cast<std::size_t>(b.sort) <= b.columns.size();
}

// Texts sort as people count ("1+25" before "1+100", "Delta 400" before
// "Delta 3200"), by the comparison every list of the program uses.
constexpr const char* kListOrder = "tempiro_list_order";

int list_order(void*, int na, const void* a, int nb, const void* b) {
    // SQLite passes lengths and does not promise terminated strings, so the views are built from
    // both.
    return natural_compare(std::string_view(static_cast<const char*>(a), static_cast<size_t>(na)),
                           std::string_view(static_cast<const char*>(b), static_cast<size_t>(nb)));
}

void use_list_order(Db& db) {
    // A collation belongs to one connection and must exist before a statement that names it is
    // prepared, or the preparation fails.
    if (db.handle())
        sqlite3_create_collation(db.handle(), kListOrder, SQLITE_UTF8, nullptr, list_order);
}

void bind_search(Stmt& s, const TableBrowser& b, const std::string& pattern) {
    // The same pattern goes to each placeholder that filter_sql wrote, one for each column.
    for (std::size_t i = 0; i < b.columns.size(); ++i)
        s.bind(static_cast<int>(i), pattern);
}

} // namespace

std::string browser_count_sql(const TableBrowser& b, bool with_search) {
    std::string sql = "SELECT COUNT(*) FROM " + quote_identifier(b.table);
    if (with_search && !b.columns.empty()) sql += filter_sql(b);
    return sql;
}

std::string browser_rows_sql(const TableBrowser& b, bool with_search) {
    const std::string rowid = rowid_name(b.columns);
    // The rowid is result column 0, so the cells start at 1 when the rows are read.
    std::string sql = "SELECT " + rowid;
    for (const auto& c : b.columns)
        sql += ", COALESCE(CAST(" + quote_identifier(c.Name) + " AS TEXT), 'NULL')";
    sql += " FROM " + quote_identifier(b.table);
    if (with_search && !b.columns.empty()) sql += filter_sql(b);
    if (sorting(b)) {
        const AdminColumn& c = b.columns[static_cast<std::size_t>(b.sort - 1)];
        // Other types keep SQLite's own order, which compares numbers as numbers. The rowid breaks
        // ties; without it, rows with equal values could appear on two pages or on none.
        sql += " ORDER BY " + quote_identifier(c.Name) +
               (is_text_like(c) ? std::string(" COLLATE ") + kListOrder : std::string()) +
               (b.descending ? " DESC" : " ASC") + ", " + rowid;
    } else
        sql += " ORDER BY " + rowid;
    // Page 3 with 100 rows a page starts at offset 300. Casting before the product keeps a large
    // page number from overflowing an int.
    const std::int64_t offset = static_cast<std::int64_t>(b.page) * b.page_size;
    sql += " LIMIT " + std::to_string(b.page_size) + " OFFSET " + std::to_string(offset);
    return sql;
}

void refresh_page(Db& db, TableBrowser& b) {
    use_list_order(db);
    b.rows.clear();
    b.total = 0;
    // The size divides the row total below, so it must be at least 1.
    if (b.page_size < 1) b.page_size = kDefaultPageSize;
    const std::string search = trim(b.search);
    const bool with_search = !search.empty();
    const std::string pattern = "%" + search + "%";

    bool ok = !b.table.empty();
    if (ok) {
        Stmt count(db, browser_count_sql(b, with_search));
        if (with_search) bind_search(count, b, pattern);
        if (count.step())
            b.total = count.int64(0);
        else
            ok = false;
    }
    // Rounds up: 250 rows at 100 a page give 3 pages, and an empty table still has 1.
    b.pages =
        static_cast<int>(std::max<std::int64_t>(1, (b.total + b.page_size - 1) / b.page_size));
    // Rows may have been deleted or filtered out since the last refresh: page index 4 becomes 2
    // when 3 pages are left. This must come before the rows query, whose offset uses the page.
    b.page = std::clamp(b.page, 0, b.pages - 1);
    if (ok) {
        Stmt rows(db, browser_rows_sql(b, with_search));
        if (with_search) bind_search(rows, b, pattern);
        const int n = static_cast<int>(b.columns.size());
        while (rows.step()) {
            AdminRow r;
            r.RowId = rows.int64(0);
            r.Text.reserve(static_cast<std::size_t>(n));
            for (int i = 1; i <= n; ++i)
                r.Text.push_back(cell_text(rows.text(i)));
            b.rows.push_back(std::move(r));
        }
        if (rows.failed()) ok = false;
    }
    // A failure part-way through drops the rows already read, so a partial page is not taken for a
    // full one. Having no table chosen is just an empty page, not an error.
    if (!ok && !b.table.empty()) {
        db.set_last_error(db.sqlite_error());
        b.rows.clear();
        b.total = 0;
        b.pages = 1;
        b.page = 0;
    }
}

std::vector<std::string> sort_items(const TableBrowser& b) {
    // Insertion order comes first so that an item's position in this list is the value the sort
    // field expects.
    std::vector<std::string> out{kInsertionOrder};
    for (const auto& c : b.columns)
        out.push_back(c.Name);
    return out;
}

int grid_column_width(const AdminColumn& column, std::size_t index) {
    // The position is tested before the name, so a first column called "name" is still 90 wide.
    if (index == 0) return 90;
    const std::string lower = ascii_lower(column.Name);
    if (lower.find("name") != std::string::npos || lower.find("label") != std::string::npos)
        return 240;
    return 130;
}

std::string page_text(const TableBrowser& b) {
    // Pages are stored from 0 and shown from 1, as in "Page 1 / 3  -  250 ligne(s)".
    return "Page " + std::to_string(b.page + 1) + " / " + std::to_string(b.pages) + "  -  " +
           std::to_string(b.total) + " ligne(s)";
}

bool can_go_back(const TableBrowser& b) {
    return b.page > 0;
}
bool can_go_forward(const TableBrowser& b) {
    return b.page < b.pages - 1;
}

int page_size_from_text(std::string_view text) {
    const std::string t = trim(text);
    int n = 0;
    // Parsing stops at the first character that is not a digit, so "50 lignes" gives 50; "abc",
    // "0", "-5" and a number too large for an int give the default. The trim is needed because
    // from_chars does not skip leading spaces.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec != std::errc() || end == t.data() || n < 1) return kDefaultPageSize;
    return n;
}

std::string cell_text(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r') {
            out += ' ';
            // A CR LF pair is one line break and becomes one space: "a\r\nb" gives "a b".
            if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += ' ';
        } else {
            out += c;
        }
    }
    // GTK expects valid UTF-8, but a cast column can hold any bytes.
    if (g_utf8_validate(out.data(), static_cast<gssize>(out.size()), nullptr)) return out;
    return take_gstr(g_utf8_make_valid(out.data(), static_cast<gssize>(out.size())));
}

} // namespace tempiro
