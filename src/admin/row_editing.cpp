/*
 * Turns typed texts into SQLite statements for whatever table the catalogue columns describe.
 * Table and column names are quoted into the SQL, while typed values go in as parameters through
 * one binding rule, so each placeholder list and its bind loop must run over the same columns in
 * the same order. The dialog's starting texts come from read_row_texts; comparing them with the
 * edited ones lets a modification or a copy leave untouched values as stored. When a statement
 * fails, SQLite's message is kept as the database's last error and the caller gets false, nothing
 * or -1.
 */
#include "admin/row_editing.h"

#include <algorithm>
#include <glib.h>

#include "base/glib_handles.h"
#include "base/values.h"
#include "storage/db.h"

namespace tempiro {

namespace {

// Only the declared type is lower-cased, so the word must be given in lower case: "int" is found
// in "BIGINT", "INT" never would be.
bool type_holds(const AdminColumn& c, std::string_view word) {
    return ascii_lower(c.Type).find(word) != std::string::npos;
}

// Keeps SQLite's own error text for the failure dialog.
bool failed(Db& db) {
    db.set_last_error(db.sqlite_error());
    // Returning false lets callers end with "run or failed" in one expression.
    return false;
}

std::string join_names(const std::vector<const AdminColumn*>& columns) {
    std::string out;
    for (const AdminColumn* c : columns) {
        if (!out.empty()) out += ", ";
        out += quote_identifier(c->Name);
    }
    return out;
}

std::string valid_utf8(std::string text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    return take_gstr(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
}

} // namespace

bool is_integer_key(const AdminColumn& column) {
    return column.Pk > 0 && type_holds(column, "int");
}

bool is_text_like(const AdminColumn& column) {
    return column.Type.empty() || type_holds(column, "char") || type_holds(column, "text") ||
           type_holds(column, "clob");
}

void bind_value(Stmt& stmt, int index, std::string_view value, const AdminColumn& column) {
    const bool text_like = is_text_like(column);
    // The word is compared before the type is looked at, so it gives NULL in a text column too.
    // The match is exact: "null" in a text column is stored as those four letters, and an empty
    // text there stays an empty string.
    if (value == kNullWord || (value.empty() && !text_like)) {
        stmt.bind(index, nullptr);
        return;
    }
    // A typed " 3,5 " is bound as the text "3.5", which a REAL column's affinity then stores as a
    // number.
    if (!text_like) {
        std::string v = trim(value);
        std::replace(v.begin(), v.end(), ',', '.');
        stmt.bind(index, std::move(v));
        return;
    }
    stmt.bind(index, value);
}

EditDialogLayout edit_dialog_layout(std::size_t columns) {
    EditDialogLayout l;
    // Three columns want 112 and give a dialog 222 high; fourteen would want 486, so the area
    // stops at 460 and the height at 570.
    const std::size_t wanted = 34 * columns + 10;
    l.field_area_height = static_cast<int>(std::min<std::size_t>(wanted, 460));
    l.height = l.field_area_height + 110;
    return l;
}

std::string edit_label(const AdminColumn& column) {
    if (column.Type.empty()) return column.Name;
    std::string out = column.Name + "  [" + unicode_lower(column.Type);
    if (column.Pk > 0) out += ", PK";
    if (column.NotNull == 1) out += ", NOT NULL";
    return out + "]";
}

bool entry_read_only(const AdminColumn& column, bool add) {
    return !add && is_integer_key(column);
}

std::optional<std::vector<std::string>> read_row_texts(Db& db, std::string_view table,
                                                       const std::vector<AdminColumn>& columns,
                                                       std::int64_t rowid) {
    // An empty column list would leave the SELECT without any expression, which is not valid SQL.
    if (columns.empty()) return std::nullopt;
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        // The cast sits inside COALESCE so that only a real NULL is replaced. A stored text "NULL"
        // reads the same afterwards, so the result alone cannot tell the two apart.
        sql += "COALESCE(CAST(" + quote_identifier(columns[i].Name) + " AS TEXT), 'NULL')";
    }
    sql += " FROM " + quote_identifier(table) + " WHERE " + rowid_name(columns) + " = ?";
    Stmt s(db, sql, {static_cast<long long>(rowid)});
    // A missing row and an error both end the step; only the error replaces the last error text.
    if (!s.step()) {
        if (s.failed()) failed(db);
        return std::nullopt;
    }
    std::vector<std::string> out;
    out.reserve(columns.size());
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        out.push_back(valid_utf8(s.text(i)));
    return out;
}

bool insert_row(Db& db, std::string_view table, const std::vector<AdminColumn>& columns) {
    std::vector<const AdminColumn*> given;
    // An empty entry is left out of the column list, because naming the column would store a value
    // instead of letting its default apply.
    for (const auto& c : columns)
        if (!c.Value.empty()) given.push_back(&c);
    std::string sql = "INSERT INTO " + quote_identifier(table);
    // SQLite does not accept an empty column list, so a row made only of defaults needs its own
    // form.
    if (given.empty()) {
        sql += " DEFAULT VALUES";
    } else {
        sql += " (" + join_names(given) + ") VALUES (";
        for (std::size_t i = 0; i < given.size(); ++i)
            sql += i ? ", ?" : "?";
        sql += ")";
    }
    Stmt s(db, sql);
    for (std::size_t i = 0; i < given.size(); ++i)
        bind_value(s, static_cast<int>(i), given[i]->Value, *given[i]);
    return s.run() || failed(db);
}

bool update_row(Db& db, std::string_view table, std::int64_t rowid,
                const std::vector<AdminColumn>& columns) {
    std::vector<const AdminColumn*> written;
    for (const auto& c : columns)
        if (!is_integer_key(c)) written.push_back(&c);
    // A SET clause with nothing in it would be a syntax error.
    if (written.empty()) return true;
    std::string sql = "UPDATE " + quote_identifier(table) + " SET ";
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (i) sql += ", ";
        sql += quote_identifier(written[i]->Name) + " = ?";
    }
    // The rowid alias must not be one of the table's own column names, all of
    // which may be in the list.
    std::vector<AdminColumn> all;
    load_columns(db, table, all);
    sql += " WHERE " + rowid_name(all) + " = ?";
    Stmt s(db, sql);
    int i = 0;
    for (const AdminColumn* c : written)
        bind_value(s, i++, c->Value, *c);
    // The counter has passed the written columns and now stands on the last placeholder, the one
    // in the WHERE clause.
    s.bind(i, static_cast<long long>(rowid));
    return s.run() || failed(db);
}

bool insert_row_copy(Db& db, std::string_view table, std::int64_t source_rowid,
                     const std::vector<AdminColumn>& columns,
                     const std::vector<std::string>& shown) {
    std::vector<const AdminColumn*> names;
    std::vector<const AdminColumn*> bound; // in placeholder order
    std::string values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const AdminColumn& c = columns[i];
        // An entry without a starting text counts as edited.
        const bool untouched = i < shown.size() && c.Value == shown[i];
        // An untouched empty text is still copied, as the source may hold an empty string where
        // the default is something else. An empty integer key is left out even if untouched, so
        // the copy gets a new key.
        if (c.Value.empty() && (!untouched || is_integer_key(c))) continue; // the default
        names.push_back(&c);
        if (!values.empty()) values += ", ";
        // With name changed from "bolt" to "nut" and qty left at "4", the list becomes a
        // placeholder followed by the quoted qty column: the new name is bound, the quantity is
        // read from the source row.
        if (untouched) {
            values += quote_identifier(c.Name);
        } else {
            values += "?";
            bound.push_back(&c);
        }
    }
    // With every column left to its default there is nothing to select, so the source row is not
    // consulted.
    if (names.empty()) return insert_row(db, table, {});
    const std::string sql = "INSERT INTO " + quote_identifier(table) + " (" + join_names(names) +
                            ") SELECT " + values + " FROM " + quote_identifier(table) + " WHERE " +
                            rowid_name(columns) + " = ?";
    Stmt s(db, sql);
    int i = 0;
    for (const AdminColumn* c : bound)
        bind_value(s, i++, c->Value, *c);
    // The placeholders of the SELECT list come before the WHERE clause, so the rowid is bound
    // after them.
    s.bind(i, static_cast<long long>(source_rowid));
    if (!s.run()) return failed(db);
    // An INSERT from a SELECT that finds no row succeeds without inserting anything; the change
    // count is what reveals that the source row is gone.
    if (db.query_int("SELECT changes()") == 0) {
        db.set_last_error("la ligne d'origine n'existe plus");
        return false;
    }
    return true;
}

std::int64_t delete_rows(Db& db, std::string_view table, const std::vector<std::int64_t>& rowids) {
    std::vector<AdminColumn> columns;
    // The columns are needed only to pick a rowid alias that no column of the table hides.
    load_columns(db, table, columns);
    Transaction t(db);
    if (!t.ok()) {
        failed(db);
        return -1;
    }
    Stmt del(db,
             "DELETE FROM " + quote_identifier(table) + " WHERE " + rowid_name(columns) + " = ?");
    Stmt changes(db, "SELECT changes()");
    std::int64_t removed = 0;
    for (std::int64_t rowid : rowids) {
        // One prepared statement serves all the rowids and must be reset before it takes the next
        // one.
        del.reset();
        del.bind(0, static_cast<long long>(rowid));
        if (!del.run()) {
            failed(db);
            return -1; // the guard rolls back
        }
        // The count has to be read before the next DELETE replaces it. It leaves out rows removed
        // by triggers or foreign key actions, and a rowid already gone adds 0: with rows 5 and 9
        // present, the list 5, 5, 9 gives 2.
        changes.reset();
        if (changes.step()) removed += changes.int64(0);
    }
    if (!t.commit()) return -1;
    return removed;
}

std::vector<AdminColumn> changed_columns(const std::vector<AdminColumn>& edited,
                                         const std::vector<std::string>& shown) {
    std::vector<AdminColumn> out;
    // Both lists must be in the same column order. Leaving unchanged columns out keeps update_row
    // from binding their displayed text over the stored value, which would turn a stored text
    // "NULL" into a real NULL.
    for (std::size_t i = 0; i < edited.size(); ++i)
        if (i >= shown.size() || edited[i].Value != shown[i]) out.push_back(edited[i]);
    return out;
}

} // namespace tempiro
