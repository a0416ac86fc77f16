#pragma once
// Opening the database file and bringing it to the current schema.
#include <string>
#include <string_view>

#include "storage/tables.h"

namespace tempiro {

class Db;

struct OpenResult {
    bool ok = false;
    // The file comes from a version without per-step agitation: it was left
    // untouched and the caller may offer to archive it.
    bool older_file = false;
    // Why a file that exists was refused, in French, for the user; empty when
    // the plain open error says it all (missing folder, not a database).
    std::string reason;
    // The refusal came after some upgrade steps were committed (the file is
    // at an intermediate version; the next open goes on from there).
    bool file_changed = false;
};

// Creates the file when missing, opens it, refuses a legacy file, then runs
// the numbered schema steps the file has not had yet (PRAGMA user_version),
// each in its own transaction, after copying an existing file into the
// backups folder. Idempotent. A damaged, read-only or locked file is refused
// before anything is written to it; a failing step is refused with its error.
// How long the checks of the open wait for another program's lock before
// the file is refused as locked: the user learns it at once. Once the file
// is open, a lock is waited for as long as it lasts (Db::set_busy_patience).
inline constexpr int kOpenBusyPatienceMs = 200;
OpenResult open_database(Db& db, const std::string& path,
                         int open_patience_ms = kOpenBusyPatienceMs);

// The number of the last schema step: the PRAGMA user_version of a file
// that has them all.
extern const int kSchemaVersion;

// The number of the step of that name, 0 when there is none: tests make a
// file as it was just before a given step.
int schema_step_number(std::string_view name);

// Runs the numbered steps after the file's PRAGMA user_version, up to step
// `last`, each in its own transaction: 0 when they all ran, otherwise the
// number of the step that failed (those before it are committed). Nothing
// else: open_database checks the file and copies it first. Stopping early
// makes a file as an older version left it.
int run_schema_steps(Db& db, int last);

} // namespace tempiro
