/*
 * Counts the writing actions SQLite meets while preparing statements and refuses a chosen one.
 * SQLite calls authorize on connections hooked by on_open or attach, and writes decides whether an
 * action counts. The counter and target live in one global state, so all hooked connections share
 * a single count.
 */
#include "failing_statements.h"

#include <cstring>
#include <sqlite3.h>

#include "storage/db.h"

namespace tempiro::test {

namespace {

struct State {
    bool armed = false;
    int target = 0;
    int seen = 0;
    bool fired = false;
    std::string what;
} g_state;

bool writes(int action, const char* a1, const char* a2) {
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TABLE:
    case SQLITE_ALTER_TABLE:
        // The statements SQLite itself runs on its catalogue are not ours.
        return !(a1 && std::strncmp(a1, "sqlite_", 7) == 0);
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return a1 && std::strcmp(a1, "ROLLBACK") != 0;
    case SQLITE_PRAGMA:
        // "PRAGMA x = value" for the settings the program writes; not the
        // table-valued ones it reads (pragma_table_info ...).
        return a1 && a2 &&
               (std::strcmp(a1, "foreign_keys") == 0 || std::strcmp(a1, "busy_timeout") == 0 ||
                std::strcmp(a1, "user_version") == 0);
    default:
        return false;
    }
}

int authorize(void*, int action, const char* a1, const char* a2, const char*, const char*) {
    if (!g_state.armed || !writes(action, a1, a2)) return SQLITE_OK;
    // An ALTER TABLE re-reads the catalogue with statements of its own.
    ++g_state.seen;
    // With a target of 3, the first two actions pass, the third is denied and later ones pass. A
    // target of 0 never matches, since seen is at least 1 here.
    if (g_state.fired || g_state.seen != g_state.target) return SQLITE_OK;
    g_state.fired = true;
    g_state.what = std::to_string(action) + " " + (a1 ? a1 : "") + " " + (a2 ? a2 : "");
    return SQLITE_DENY;
}

int on_open(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_set_authorizer(db, authorize, nullptr);
    return SQLITE_OK;
}

using Entry = void (*)();

} // namespace

FailingStatements::FailingStatements() {
    g_state = State{};
    sqlite3_auto_extension(reinterpret_cast<Entry>(on_open));
}

FailingStatements::~FailingStatements() {
    g_state = State{};
    // Connections still open keep their authorizer, but with the state reset it is unarmed and
    // allows everything.
    sqlite3_cancel_auto_extension(reinterpret_cast<Entry>(on_open));
}

void FailingStatements::arm(int n) {
    g_state = State{};
    g_state.armed = true;
    g_state.target = n;
}

void FailingStatements::attach(Db& db) {
    sqlite3_set_authorizer(db.handle(), authorize, nullptr);
}

void FailingStatements::disarm() {
    // Only the flag is cleared, so fired, counted and what still report on the run.
    g_state.armed = false;
}

bool FailingStatements::fired() const {
    return g_state.fired;
}

int FailingStatements::counted() const {
    return g_state.seen;
}

std::string FailingStatements::what() const {
    return g_state.what;
}

} // namespace tempiro::test
