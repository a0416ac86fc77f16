#pragma once
// The administration's actions on the whole database that ask the user:
// the copies before an operation and on demand, the orphan clean-up, the
// integrity check, the compaction and the reset to sample data. Each asks
// and reports through the dialogs and the window's status line; the
// statements themselves are storage's.
#include <cstdint>
#include <string>
#include <string_view>

#include "csv/admin_operation.h"

namespace tempiro {

class Db;
struct Clock;
struct Dialogs;

// Backup of the database file `database` before an administration
// operation, named from the wall time. The label completes the sentences
// "Sauvegarde créée avant …" and "Continuer … SANS sauvegarde ?" ("le
// nettoyage", "la réinitialisation" …). True when the operation may go on:
// the copy was made, or the user chose to go on without it.
bool backup_before_operation(Db& db, Dialogs& dialogs, const std::string& database,
                             std::int64_t wall, std::string_view label, StatusSink& status);

// The "Sauvegarder la base" button. True when the copy was made.
bool manual_backup(Db& db, Dialogs& dialogs, const std::string& database, std::int64_t wall,
                   StatusSink& status);

// An operation on the database of the file `database`, run for host: its
// choosers open in that file's folder (in home without a database file).
AdminOperation admin_operation(Db& db, Dialogs& dialogs, Clock& clock, const std::string& database,
                               const std::string& home, OperationHost& host);

// "Nettoyer les orphelins". True when the statements ran: the window then
// refreshes its table view.
bool clean_orphans(const AdminOperation& op);

// "Vérifier l'intégrité": shows the report as information.
void check_integrity(Db& db, Dialogs& dialogs);

// "Compacter". True when VACUUM succeeded.
bool compact_database(const AdminOperation& op);

// The word to type for the reset.
inline constexpr std::string_view kResetWord = "REINITIALISER";

// "Réinitialiser les données...". True when the database was reset: the
// window then reloads its current table (and the timer its scenario when
// the window closes).
bool reset_to_sample_data(const AdminOperation& op);

} // namespace tempiro
