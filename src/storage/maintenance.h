#pragma once
// The maintenance actions of the administration window on the whole
// database: orphan clean-up, integrity check, compaction and the reset to
// sample data. Each asks and reports through ctx.dialogs and the window's
// status line; the window only wires its buttons to them.
#include <string>
#include <string_view>

#include "storage/backups.h"

namespace tempiro {

struct AppContext;
class Db;

// "Nettoyer les orphelins". True when the statements ran: the window then
// refreshes its table view.
bool clean_orphans(AppContext& ctx, const StatusLine& status);
// The six clean-up statements and their report, without asking.
std::string run_orphan_cleanup(Db& db);

// "Vérifier l'intégrité": shows the report as information.
void check_integrity(AppContext& ctx);
std::string integrity_report(Db& db);

// "Compacter". True when VACUUM succeeded.
bool compact_database(AppContext& ctx, const StatusLine& status);

// The word to type for the reset.
inline constexpr std::string_view kResetWord = "REINITIALISER";

// "Réinitialiser les données...". True when the database was reset: the
// window then reloads its current table (and the timer its scenario when
// the window closes).
bool reset_to_sample_data(AppContext& ctx, const StatusLine& status);
// Empties every table in one transaction, restarts the id numbering and
// writes the sample sequences and scenario. False, with everything rolled
// back and db.last_error() set, when a deletion failed.
bool empty_and_write_sample_data(Db& db);

} // namespace tempiro
