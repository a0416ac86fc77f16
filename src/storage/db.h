#pragma once
// The thin access layer over the one SQLite connection of a run. Statements
// are texts with "?" placeholders; values always travel as bound parameters.
// Failures come back as return values; nothing here throws.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tempiro {

// One bound value. Implicit from the usual C++ types so that calls read
// db.execute("... WHERE id = ?", {id}).
struct Param {
    std::variant<std::nullptr_t, std::int64_t, double, std::string> v;
    Param(std::nullptr_t) : v(nullptr) {}
    Param(int x) : v(static_cast<std::int64_t>(x)) {}
    Param(long x) : v(static_cast<std::int64_t>(x)) {}
    Param(long long x) : v(static_cast<std::int64_t>(x)) {}
    Param(unsigned x) : v(static_cast<std::int64_t>(x)) {}
    Param(bool x) : v(static_cast<std::int64_t>(x ? 1 : 0)) {}
    Param(double x) : v(x) {}
    Param(std::string s) : v(std::move(s)) {}
    Param(std::string_view s) : v(std::string(s)) {}
    Param(const char* s) : v(std::string(s)) {}
};
using Params = std::vector<Param>;

class Db;

// Told, over and over, while a statement of this connection waits for
// another program to let go of the database; it may show the user that the
// program waits, but must not use the database.
struct BusyListener {
    virtual ~BusyListener() = default;
    virtual void busy_waiting(std::int64_t waited_ms) = 0;
};

// A field that reads a column's stored number through `from`: an enum by its
// reader, which says what a number it does not know stands for.
template <class T, class From> struct ReadAs {
    T& field;
    From from;
};
template <class T, class From> ReadAs<T, From> read_as(T& field, From from) {
    return {field, from};
}

// A prepared statement. Prepare once, bind, step through the rows, reset and
// bind again in a loop. A statement that failed to prepare yields no rows.
class Stmt {
  public:
    Stmt() = default;
    Stmt(Db& db, std::string_view sql);
    Stmt(Db& db, std::string_view sql, const Params& params);

    bool ok() const { return stmt_ != nullptr; }
    void bind(int index, const Param& p); // 0-based
    void bind_all(const Params& params);
    // Advances to the next row: true while a row is there. The first call
    // after a failure stores the error text on the connection.
    bool step();
    // Runs a statement that returns no rows: true on success.
    bool run();
    void reset(); // ready to run again, bindings cleared
    bool failed() const { return failed_; }

    std::int64_t int64(int col) const;
    int integer(int col) const { return static_cast<int>(int64(col)); }
    double real(int col) const;
    std::string text(int col) const;
    bool is_null(int col) const;
    int column_count() const;
    std::string column_name(int col) const;
    // Declared affinity of a column value in the current row (SQLITE_INTEGER ...).
    int column_type(int col) const;

    // The current row, column 0 into the first field, 1 into the second...
    // each by the field's type: std::int64_t, int, double, bool (not 0),
    // std::string, or read_as(field, reader). A NULL reads as 0, false or
    // "". Fields that are not as many as the columns read nothing: the
    // statement fails (no further row, failed()) and says so in last_error().
    template <class... Fields> bool read_into(Fields&&... fields) {
        if (!row_fits(static_cast<int>(sizeof...(Fields)))) return false;
        int col = 0;
        (read_column(col++, std::forward<Fields>(fields)), ...);
        return true;
    }

  private:
    bool row_fits(int fields);
    void read_column(int col, std::int64_t& v) const { v = int64(col); }
    void read_column(int col, int& v) const { v = integer(col); }
    void read_column(int col, double& v) const { v = real(col); }
    void read_column(int col, bool& v) const { v = int64(col) != 0; }
    void read_column(int col, std::string& v) const { v = text(col); }
    template <class T, class From> void read_column(int col, ReadAs<T, From> f) const {
        f.field = f.from(int64(col));
    }
    template <class T> void read_column(int, T&) const {
        static_assert(!std::is_same_v<T, T>, "read_into reads std::int64_t, int, double, bool, "
                                             "std::string, or read_as(field, reader)");
    }

    struct Finalize {
        void operator()(sqlite3_stmt* s) const;
    };
    Db* db_ = nullptr;
    std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
    bool failed_ = false;
};

class Db {
  public:
    Db() = default;
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens the file as an SQLite database, nothing more (the schema and its
    // upgrades are open_database()). False when SQLite refuses it.
    bool open_raw(const std::string& path);
    void close();
    bool is_open() const { return h_ != nullptr; }
    sqlite3* handle() { return h_; }
    const std::string& path() const { return path_; }

    bool execute(std::string_view sql, const Params& params = {});
    // First column of the first row; 0 on failure or no row.
    std::int64_t query_int(std::string_view sql, const Params& params = {});
    double query_double(std::string_view sql, const Params& params = {});
    std::string query_text(std::string_view sql, const Params& params = {});
    // The first row into the fields, as Stmt::read_into reads it; false (the
    // fields as they were) on failure or no row.
    template <class... Fields>
    bool query_row(std::string_view sql, const Params& params, Fields&&... fields) {
        Stmt s(*this, sql, params);
        return s.step() && s.read_into(std::forward<Fields>(fields)...);
    }
    std::int64_t last_insert_id();
    // Rows changed on success; 0 on failure (the error is in last_error()).
    std::int64_t execute_count(std::string_view sql, const Params& params = {});
    bool execute_checked(std::string_view sql, const Params& params, std::int64_t* changed);
    // SQLite's text for the last statement that failed on this connection,
    // whichever way it ran (execute, a query, a Stmt, a transaction).
    const std::string& last_error() const { return last_error_; }
    // SQLite's extended result code of that failure (SQLITE_FULL ...).
    int last_error_code() const { return last_error_code_; }
    // The file at path() is no longer the one opened: removed, renamed or
    // replaced. SQLite then refuses every write to it.
    bool file_moved();
    void set_last_error(std::string text) { last_error_ = std::move(text); }
    std::string sqlite_error() const;

    bool column_exists(std::string_view table, std::string_view column);
    // True when the column is there afterwards.
    bool add_column_if_missing(std::string_view table, std::string_view column,
                               std::string_view declaration);
    bool in_transaction() const;

    // How long a statement waits for another program's lock before it
    // fails as busy; a negative value waits as long as it takes (the
    // default: the user's data must not be lost to a passing lock).
    void set_busy_patience(int ms) { busy_patience_ms_ = ms; }
    int busy_patience() const { return busy_patience_ms_; }
    // Told while a statement waits for more than a second; null for none.
    void set_busy_listener(BusyListener* listener) { busy_listener_ = listener; }

  private:
    friend class Stmt;
    friend class Transaction;
    int savepoints_ = 0; // open Transaction savepoints, for their names
    void log_failure(std::string_view what, std::string_view sql);
    static int on_busy(void* self, int count);
    sqlite3* h_ = nullptr;
    std::string path_;
    std::string last_error_;
    int last_error_code_ = 0;
    int busy_patience_ms_ = -1;
    BusyListener* busy_listener_ = nullptr;
    std::int64_t busy_since_us_ = 0; // monotonic, when this wait began
    std::int64_t busy_told_us_ = 0;  // when the listener was last told
};

// "name" with every inner double quote doubled.
std::string quote_identifier(std::string_view name);

// Everything between its start and commit() happens, or nothing does: it
// rolls back unless committed, so an early return cannot leave a change
// half made. Inside an open transaction it is a savepoint of it, so that an
// operation keeps its all-or-nothing when a caller groups it with others
// (the caller's own commit then decides for the whole).
class Transaction {
  public:
    explicit Transaction(Db& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool ok() const { return began_; }
    bool nested() const { return !savepoint_.empty(); }
    // False when the changes did not happen (begin, release or COMMIT
    // failed); they are rolled back and the error is in db.last_error().
    [[nodiscard]] bool commit();
    void rollback();

  private:
    void undo();
    Db& db_;
    std::string savepoint_; // empty for a BEGIN ... COMMIT
    bool began_ = false;
    bool done_ = false;
};

} // namespace tempiro
