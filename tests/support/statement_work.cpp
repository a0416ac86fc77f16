#include "statement_work.h"

#include <sqlite3.h>

#include "storage/db.h"

namespace tempiro::test {

namespace {

std::int64_t g_steps = 0;

int on_trace(unsigned, void*, void* statement, void*) {
    // Counted when the statement is done with a run, then set back to 0 so
    // that the next run of a prepared statement counts on its own.
    g_steps +=
        sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
    return 0;
}

void trace(sqlite3* db) {
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, on_trace, nullptr);
}

int on_open(sqlite3* db, const char**, const sqlite3_api_routines*) {
    trace(db);
    return SQLITE_OK;
}

using Entry = void (*)();

} // namespace

StatementWork::StatementWork() {
    g_steps = 0;
    sqlite3_auto_extension(reinterpret_cast<Entry>(on_open));
}

StatementWork::~StatementWork() {
    sqlite3_cancel_auto_extension(reinterpret_cast<Entry>(on_open));
}

void StatementWork::attach(Db& db) {
    if (db.handle()) trace(db.handle());
}

void StatementWork::start() {
    g_steps = 0;
}

std::int64_t StatementWork::steps() const {
    return g_steps;
}

} // namespace tempiro::test
