/*
 * Runs SQL on one SQLite connection: Db holds the handle, Stmt one prepared statement, and
 * Transaction a BEGIN or, inside an open transaction, a savepoint. A Stmt is prepared and bound,
 * then stepped or run, and its columns are read from the current row. Failures come back as return
 * values; a failed Stmt refuses to go on until it is reset, and the Db keeps the last error for
 * the user. Statements and transactions refer to their Db, which has to outlive their use.
 */
#include "storage/db.h"

#include <algorithm>

#include "base/quoting.h"
#include "storage/db_messages.h"

#include <glib.h>
#include <sqlite3.h>

namespace tempiro {

void Stmt::Finalize::operator()(sqlite3_stmt* s) const {
    sqlite3_finalize(s);
}

// When preparing fails, stmt_ stays empty and the other methods answer false, 0 or empty text, so
// callers may go on without a check. Only the first statement in sql is compiled; text after it is
// ignored.
Stmt::Stmt(Db& db, std::string_view sql) : db_(&db) {
    if (!db.h_) {
        failed_ = true;
        return;
    }
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db.h_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        failed_ = true;
        db.log_failure("prepare", sql);
        return;
    }
    stmt_.reset(raw);
}

Stmt::Stmt(Db& db, std::string_view sql, const Params& params) : Stmt(db, sql) {
    bind_all(params);
}

void Stmt::bind(int index, const Param& p) {
    if (!stmt_) return;
    // Callers count parameters from 0, SQLite from 1. Columns count from 0 in both.
    int i = index + 1;
    sqlite3_stmt* s = stmt_.get();
    if (std::holds_alternative<std::nullptr_t>(p.v)) {
        sqlite3_bind_null(s, i);
    } else if (auto* n = std::get_if<std::int64_t>(&p.v)) {
        sqlite3_bind_int64(s, i, *n);
    } else if (auto* d = std::get_if<double>(&p.v)) {
        sqlite3_bind_double(s, i, *d);
    } else {
        const auto& t = std::get<std::string>(p.v);
        // SQLITE_TRANSIENT makes SQLite copy the text at once, since p is often a temporary that
        // is gone before the statement runs.
        sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
}

void Stmt::bind_all(const Params& params) {
    int i = 0;
    for (const auto& p : params)
        bind(i++, p);
}

// False means the end of the rows or a failure; failed_ tells them apart. After a failure the
// statement is not stepped again before a reset().
bool Stmt::step() {
    if (!stmt_ || failed_) return false;
    int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        failed_ = true;
        db_->log_failure("step", sqlite3_sql(stmt_.get()) ? sqlite3_sql(stmt_.get()) : "");
    }
    return false;
}

bool Stmt::run() {
    if (!stmt_ || failed_) return false;
    int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    failed_ = true;
    db_->log_failure("run", sqlite3_sql(stmt_.get()) ? sqlite3_sql(stmt_.get()) : "");
    return false;
}

void Stmt::reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_.get());
    // Without this, a parameter left unbound the next time would keep its previous value; now it
    // is NULL.
    sqlite3_clear_bindings(stmt_.get());
    failed_ = false;
}

std::int64_t Stmt::int64(int col) const {
    return stmt_ ? sqlite3_column_int64(stmt_.get(), col) : 0;
}
double Stmt::real(int col) const {
    return stmt_ ? sqlite3_column_double(stmt_.get(), col) : 0.0;
}
std::string Stmt::text(int col) const {
    if (!stmt_) return {};
    // The text is fetched before its length, because sqlite3_column_bytes then gives the size of
    // the UTF-8 form. Using that length keeps zero bytes inside the text.
    const unsigned char* t = sqlite3_column_text(stmt_.get(), col);
    if (!t) return {};
    return std::string(reinterpret_cast<const char*>(t),
                       static_cast<size_t>(sqlite3_column_bytes(stmt_.get(), col)));
}
bool Stmt::is_null(int col) const {
    return !stmt_ || sqlite3_column_type(stmt_.get(), col) == SQLITE_NULL;
}
int Stmt::column_count() const {
    return stmt_ ? sqlite3_column_count(stmt_.get()) : 0;
}
std::string Stmt::column_name(int col) const {
    if (!stmt_) return {};
    const char* n = sqlite3_column_name(stmt_.get(), col);
    return n ? n : "";
}
int Stmt::column_type(int col) const {
    return stmt_ ? sqlite3_column_type(stmt_.get(), col) : SQLITE_NULL;
}

// Compares the number of fields a reader names with the columns of the statement: 16 fields for 17
// columns is refused. Setting failed_ also ends the caller's step() loop.
bool Stmt::row_fits(int fields) {
    if (!stmt_) return false;
    const int columns = column_count();
    if (fields == columns) return true;
    // A reader that names a field too many or too few would put every
    // value after it into the wrong field.
    failed_ = true;
    // Written here rather than by log_failure, because SQLite itself has no error to report in
    // this case.
    db_->last_error_ = "lecture impossible : " + std::to_string(columns) + " colonne(s) pour " +
                       std::to_string(fields) + " champ(s)";
    db_->last_error_code_ = SQLITE_MISUSE;
    const char* sql = sqlite3_sql(stmt_.get());
    g_warning("%d fields read from %d columns [%s]", fields, columns, sql ? sql : "");
    return false;
}

Db::~Db() {
    close();
}

bool Db::open_raw(const std::string& path) {
    close();
    sqlite3* h = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new, empty database.
    int rc = sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        g_warning("cannot open %s: %s", path.c_str(), h ? sqlite3_errmsg(h) : "out of memory");
        // SQLite usually hands out a handle even when opening fails, and it must be closed;
        // closing a null one does nothing.
        sqlite3_close(h);
        return false;
    }
    h_ = h;
    path_ = path;
    // SQLite keeps the address of this object, so it must not move while open. A connection has a
    // single busy handler: setting sqlite3_busy_timeout would replace this one.
    sqlite3_busy_handler(h_, &Db::on_busy, this);
    return true;
}

// SQLite calls it again and again while another connection holds the lock
// the statement needs; 0 gives up (SQLITE_BUSY), 1 tries again.
int Db::on_busy(void* self, int count) {
    Db& db = *static_cast<Db*>(self);
    const std::int64_t now = g_get_monotonic_time();
    // A count of 0 marks the start of a new wait, so each blocked attempt gets the full patience.
    if (count == 0) db.busy_since_us_ = db.busy_told_us_ = now;
    const std::int64_t waited_ms = (now - db.busy_since_us_) / 1000;
    // A negative patience waits without limit.
    if (db.busy_patience_ms_ >= 0 && waited_ms >= db.busy_patience_ms_) return 0;
    // Short sleeps at first: most locks of another program last a moment.
    int sleep_ms = count < 10 ? 5 : 50;
    // Cuts the sleep to the time left: with a patience of 120 ms and 100 ms waited, a sleep of 50
    // ms becomes 20.
    if (db.busy_patience_ms_ >= 0)
        sleep_ms =
            static_cast<int>(std::min<std::int64_t>(sleep_ms, db.busy_patience_ms_ - waited_ms));
    sqlite3_sleep(std::max(1, sleep_ms));
    // The listener hears nothing in the first second, then at most every 200 ms. The wait is in
    // milliseconds, the clock in microseconds.
    if (db.busy_listener_ && waited_ms >= 1000 && now - db.busy_told_us_ >= 200'000) {
        db.busy_told_us_ = now;
        db.busy_listener_->busy_waiting(waited_ms);
    }
    return 1;
}

void Db::close() {
    if (h_) {
        // With statements still open, sqlite3_close_v2 puts off freeing the connection until the
        // last is finalized, so a Stmt may be destroyed after the close.
        sqlite3_close_v2(h_);
        h_ = nullptr;
    }
}

std::string Db::sqlite_error() const {
    // In French for the user; the journal gets SQLite's own words.
    return h_ ? french_sqlite_error(sqlite3_extended_errcode(h_), sqlite3_errmsg(h_))
              : "base non ouverte";
}

// Tells whether the open file was renamed, moved or deleted under its path. False also when
// nothing is open or SQLite cannot say.
bool Db::file_moved() {
    int moved = 0;
    return h_ && sqlite3_file_control(h_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
           moved != 0;
}

void Db::log_failure(std::string_view what, std::string_view sql) {
    // SQLite's error is that of the latest call on the connection, so it is saved before anything
    // else runs. A later success does not clear last_error_: it means something only just after a
    // failure.
    last_error_ = sqlite_error();
    last_error_code_ = h_ ? sqlite3_extended_errcode(h_) : 0;
    g_warning("sqlite %.*s failed: %s [%.*s]", static_cast<int>(what.size()), what.data(),
              h_ ? sqlite3_errmsg(h_) : "-", static_cast<int>(sql.size()), sql.data());
}

bool Db::execute(std::string_view sql, const Params& params) {
    Stmt s(*this, sql, params);
    return s.run();
}

// 0 stands for no row, a NULL and a failed query alike; query_double and query_text do the same
// with 0.0 and empty text.
std::int64_t Db::query_int(std::string_view sql, const Params& params) {
    Stmt s(*this, sql, params);
    return s.step() ? s.int64(0) : 0;
}

double Db::query_double(std::string_view sql, const Params& params) {
    Stmt s(*this, sql, params);
    return s.step() ? s.real(0) : 0.0;
}

std::string Db::query_text(std::string_view sql, const Params& params) {
    Stmt s(*this, sql, params);
    return s.step() ? s.text(0) : std::string();
}

std::int64_t Db::last_insert_id() {
    return query_int("SELECT last_insert_rowid()");
}

bool Db::execute_checked(std::string_view sql, const Params& params, std::int64_t* changed) {
    Stmt s(*this, sql, params);
    if (!s.run()) {
        last_error_ = sqlite_error();
        last_error_code_ = h_ ? sqlite3_extended_errcode(h_) : 0;
        if (changed) *changed = 0;
        return false;
    }
    // SQLite keeps the count of the last INSERT, UPDATE or DELETE, so after another kind of
    // statement this number is an older one.
    if (changed) *changed = h_ ? sqlite3_changes64(h_) : 0;
    return true;
}

std::int64_t Db::execute_count(std::string_view sql, const Params& params) {
    std::int64_t n = 0;
    execute_checked(sql, params, &n);
    return n;
}

bool Db::column_exists(std::string_view table, std::string_view column) {
    return query_int("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ?", {table, column}) >
           0;
}

bool Db::add_column_if_missing(std::string_view table, std::string_view column,
                               std::string_view declaration) {
    // Makes the call repeatable: the second time there is nothing to add, and it still returns
    // true.
    if (column_exists(table, column)) return true;
    std::string sql = "ALTER TABLE ";
    sql += table;
    sql += " ADD COLUMN ";
    sql += column;
    sql += " ";
    sql += declaration;
    return execute(sql);
}

bool Db::in_transaction() const {
    // SQLite turns autocommit off for as long as a transaction is open.
    return h_ && !sqlite3_get_autocommit(h_);
}

std::string quote_identifier(std::string_view name) {
    return double_quoted(name);
}

Transaction::Transaction(Db& db) : db_(db) {
    if (!db_.is_open()) return;
    if (db_.in_transaction()) {
        // Numbered names keep nested savepoints apart: the first is "tempiro_1", one opened inside
        // it "tempiro_2". On failure the number is given back.
        savepoint_ = "tempiro_" + std::to_string(++db_.savepoints_);
        began_ = db_.execute("SAVEPOINT " + savepoint_);
        if (!began_) {
            --db_.savepoints_;
            savepoint_.clear();
        }
    } else {
        // A plain BEGIN takes no lock yet; a wait for another connection comes at the first
        // statement that reads or writes.
        began_ = db_.execute("BEGIN");
    }
}

Transaction::~Transaction() {
    // An early return in the caller thus rolls back whatever was not committed.
    if (began_ && !done_) undo();
}

void Transaction::undo() {
    if (savepoint_.empty()) {
        // A failed COMMIT after a full disk may have rolled back already.
        if (db_.in_transaction()) db_.execute("ROLLBACK");
        return;
    }
    // The outer transaction may be gone with its savepoints (SQLite rolls
    // the whole back on some errors); then there is nothing left to undo.
    if (db_.in_transaction()) {
        // The statements below may fail and replace the error that led here, which is the one the
        // caller needs.
        const std::string error = db_.last_error();
        // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes it.
        if (db_.execute("ROLLBACK TO " + savepoint_)) db_.execute("RELEASE " + savepoint_);
        db_.set_last_error(error);
    }
    --db_.savepoints_;
}

bool Transaction::commit() {
    if (!began_ || done_) return false;
    // Set before the attempt, because a failed commit undoes the work itself and the destructor
    // must not do it again.
    done_ = true;
    if (savepoint_.empty()) {
        if (db_.execute("COMMIT")) return true;
        const std::string error = db_.last_error();
        // A COMMIT refused because the database is busy leaves the transaction open, so it is
        // rolled back here.
        undo();
        db_.set_last_error(error);
        return false;
    }
    // Releasing a savepoint only hands its changes to the outer transaction, whose rollback still
    // discards them.
    if (db_.in_transaction() && db_.execute("RELEASE " + savepoint_)) {
        --db_.savepoints_;
        return true;
    }
    if (!db_.in_transaction()) db_.set_last_error("la transaction englobante a été annulée");
    undo();
    return false;
}

void Transaction::rollback() {
    if (!began_ || done_) return;
    done_ = true;
    undo();
}

} // namespace tempiro
