#pragma once
// The table browser of the administration window: tables and columns known
// only through the database's own catalogue, one page of rows at a time,
// searched, sorted and matched to the stored rows by rowid.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tempiro {

class Db;

// One column of a table as the catalogue describes it. Value is the text
// being edited or imported.
struct AdminColumn {
    std::string Name;
    std::string Type; // declared type, may be empty
    int NotNull = 0;  // 1 when declared NOT NULL
    int Pk = 0;       // position in the primary key, 0 when not part of it
    std::string Value;
};

// One grid row: the stored row's rowid and its cell texts, in column order.
struct AdminRow {
    std::int64_t RowId = 0;
    std::vector<std::string> Text;
};

inline constexpr const char* kInsertionOrder = "(ordre d'insertion)";
inline constexpr const char* kNoColumnTitle = "(table vide ou inconnue)";
inline constexpr int kPageSizes[] = {50, 100, 200, 500};
inline constexpr int kDefaultPageSize = 100;
// ">>" asks for this page; refresh_page clamps it to the last one.
inline constexpr int kLastPageRequest = 1000000;

struct TableBrowser {
    std::vector<std::string> tables; // the table choice
    std::string table;               // current table, empty when there is none
    std::vector<AdminColumn> columns;
    std::vector<AdminRow> rows; // the page shown
    int page = 0;               // 0-based
    int page_size = kDefaultPageSize;
    std::int64_t total = 0; // rows matching the search
    int pages = 1;
    // What the controls hold, copied in by the window before a refresh.
    std::string search;
    int sort = 0; // index in sort_items(): 0 is the insertion order
    bool descending = false;
    // Grows whenever the set of grid columns is rebuilt, so that the window
    // knows when to rebuild its own.
    unsigned layout = 0;
};

// Every table of the database, the system's technical ones included, by name.
std::vector<std::string> list_tables(Db& db);

// Fills the list with the table's columns (Value empty); 0 for a table that
// does not exist.
int load_columns(Db& db, std::string_view table, std::vector<AdminColumn>& columns);

// The name that reaches the rowid in statements over these columns: "rowid",
// unless a column took that name, in which case one of its other aliases.
std::string rowid_name(const std::vector<AdminColumn>& columns);

// Makes name the current table: columns, default sort, empty search, page 0,
// then refresh_page.
void load_table(Db& db, TableBrowser& b, const std::string& name);
// Reads the page asked for (clamped) with the search, sort and page size of
// the state. A failing query leaves an empty page, a total of 0 and the
// error text in db.last_error().
void refresh_page(Db& db, TableBrowser& b);

// The statements refresh_page runs. With a search every column's "?" is
// bound to "%" + search + "%".
std::string browser_count_sql(const TableBrowser& b, bool with_search);
std::string browser_rows_sql(const TableBrowser& b, bool with_search);

// "(ordre d'insertion)" then every column name.
std::vector<std::string> sort_items(const TableBrowser& b);
// Grid column width for the i-th table column.
int grid_column_width(const AdminColumn& column, std::size_t index);
// "Page 1 / 3  -  250 ligne(s)".
std::string page_text(const TableBrowser& b);
bool can_go_back(const TableBrowser& b);
bool can_go_forward(const TableBrowser& b);
// The page size chosen from its text: 100 when it reads below 1.
int page_size_from_text(std::string_view text);

// A stored value as a grid cell: every CR LF, then LF, then CR as a space;
// bytes that are not UTF-8 replaced so the grid can show them.
std::string cell_text(std::string_view value);

} // namespace tempiro
