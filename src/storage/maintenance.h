#pragma once
// The maintenance statements of the administration on the whole database:
// orphan clean-up, integrity check, compaction and the reset to sample data.
// They ask nothing; the administration's actions ask, back up and report.
#include <string>

namespace tempiro {

class Db;

// The six clean-up statements and their report, without asking.
std::string run_orphan_cleanup(Db& db);

std::string integrity_report(Db& db);

// VACUUM. False, with db.last_error() set, when it failed.
bool vacuum_database(Db& db);

// Empties every table in one transaction, restarts the id numbering and
// writes the sample sequences and scenario. False, with everything rolled
// back and db.last_error() set, when a deletion failed.
bool empty_and_write_sample_data(Db& db);

} // namespace tempiro
