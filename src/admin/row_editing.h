#pragma once
// Editing the rows of any table through its catalogue columns: the one rule
// that turns a typed text into a bound value, and the insert, update, copy
// and delete statements behind the administration window's row buttons.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "admin/table_browser.h"

namespace tempiro {

class Db;
class Stmt;

// The text that stands for NULL in every entry.
inline constexpr std::string_view kNullWord = "NULL";

// A column with Pk above 0 whose declared type holds "INT": the database
// gives its value on insertion, a modification never writes it.
bool is_integer_key(const AdminColumn& column);
// Declared type empty, or holding "CHAR", "TEXT" or "CLOB".
bool is_text_like(const AdminColumn& column);

// Binds parameter index (0-based) of the statement to the typed text:
// "NULL" and an empty value of a column that is not text-like bind NULL;
// other values of such a column are trimmed, with "," read as ".", and
// bound as text for the column's affinity; a text-like column gets the
// value unchanged.
void bind_value(Stmt& stmt, int index, std::string_view value, const AdminColumn& column);

// The edit dialog's geometry and label for n columns.
struct EditDialogLayout {
    int field_area_height = 0; // 34 n + 10, at most 460
    int width = 580;
    int height = 0; // field area + 110
};
EditDialogLayout edit_dialog_layout(std::size_t columns);
// "name  [type, PK, NOT NULL]", or the bare name when no type is declared.
std::string edit_label(const AdminColumn& column);
// The key entry cannot be edited when a row is modified.
bool entry_read_only(const AdminColumn& column, bool add);
inline constexpr const char* kEditNote =
    "Ajout : un champ vide prend la valeur par défaut de la colonne. Saisissez NULL (en "
    "majuscules) pour une valeur NULL.";

// The stored row's values as the edit dialog starts from them: SQLite's
// text form of each column, "NULL" for a NULL, line breaks kept. Nothing
// when no row has that rowid (or the query failed: db.last_error()).
std::optional<std::vector<std::string>> read_row_texts(Db& db, std::string_view table,
                                                       const std::vector<AdminColumn>& columns,
                                                       std::int64_t rowid);

// INSERT of the columns whose Value is not empty (DEFAULT VALUES when none).
bool insert_row(Db& db, std::string_view table, const std::vector<AdminColumn>& columns);
// UPDATE of every column of the list that is not an integer key, by rowid.
// A list without such a column succeeds without a statement.
bool update_row(Db& db, std::string_view table, std::int64_t rowid,
                const std::vector<AdminColumn>& columns);
// Inserts a copy of the row source_rowid. Where an entry still holds its
// starting text (shown) the stored value is copied as it is, in its own
// type; an edited entry is bound like insert_row binds it, and an empty
// one takes the column's default. So a copy loses nothing the user did not
// change: line breaks, a text "NULL", every digit of a REAL.
bool insert_row_copy(Db& db, std::string_view table, std::int64_t source_rowid,
                     const std::vector<AdminColumn>& columns,
                     const std::vector<std::string>& shown);
// Deletes the rows in one transaction: the number removed from this table,
// or -1 with everything rolled back.
std::int64_t delete_rows(Db& db, std::string_view table, const std::vector<std::int64_t>& rowids);

// The columns whose entry differs from its starting text: what a
// modification writes back.
std::vector<AdminColumn> changed_columns(const std::vector<AdminColumn>& edited,
                                         const std::vector<std::string>& shown);

} // namespace tempiro
