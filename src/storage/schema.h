#pragma once
// Opening the database file and bringing it to the current schema.
#include <string>

namespace tempiro {

class Db;

struct OpenResult {
    bool ok = false;
    // The file comes from a version without per-step agitation: it was left
    // untouched and the caller may offer to archive it.
    bool older_file = false;
};

// Creates the file when missing, opens it, refuses a legacy file, creates
// the twelve tables and runs every upgrade step. Idempotent.
OpenResult open_database(Db& db, const std::string& path);

// The twelve tables, in creation order (the catalogue of the program's own schema).
extern const char* const kTableNames[12];

} // namespace tempiro
