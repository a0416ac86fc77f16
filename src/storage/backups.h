#pragma once
// Copies of the database file taken before anything that can destroy user
// data: silent automatic backups in the "backups" folder (the 20 newest of
// each database kept), backups before an administration operation, and the
// manual backup. Every copy is a complete database that can replace the live
// file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tempiro {

struct AppContext;
class Db;

// The administration window's status line. Empty when the caller has none.
using StatusLine = std::function<void(const std::string&)>;

// Automatic backups kept per database.
inline constexpr std::size_t kAutomaticBackupsKept = 20;

// "20240315_142530" for a wall time (local calendar time read as UTC).
std::string backup_stamp(std::int64_t wall);

// The reason as it goes into a file name: spaces and the characters that
// file systems or shells treat specially become "_"; "sans_nom" when
// nothing is left.
std::string backup_reason_text(std::string_view reason);

// Copies the database file of the run to destination, replacing a file of
// that name. False when the database path is empty, the file does not exist,
// or the copy failed; a failed copy leaves no partial file behind and never
// touches an existing destination.
bool copy_database(AppContext& ctx, const std::string& destination);
// The same for any source file, with db the connection that may have it open.
bool copy_database_file(Db& db, const std::string& source, const std::string& destination);

// Silent copy into D + "backups" before a risky scenario or sequence change.
// The path of the copy, or "" when none was made.
std::string automatic_backup(AppContext& ctx, std::string_view reason);

// Keeps the `keep` newest automatic backups of the database whose file stem
// is `stem` in `folder`; other files, and other databases' backups, are left
// alone. Returns the number of files removed.
std::size_t prune_automatic_backups(const std::string& folder, const std::string& stem,
                                    std::size_t keep = kAutomaticBackupsKept);

// D + B + "_backup_" + stamp + ".db" for the current time.
std::string operation_backup_path(AppContext& ctx);

// Backup before an administration operation. The label completes the
// sentences "Sauvegarde créée avant …" and "Continuer … SANS sauvegarde ?"
// ("le nettoyage", "la réinitialisation" …). True when the operation may go
// on: the copy was made, or the user chose to go on without it.
bool backup_before_operation(AppContext& ctx, std::string_view label, const StatusLine& status);

// The "Sauvegarder la base" button. True when the copy was made.
bool manual_backup(AppContext& ctx, const StatusLine& status);

} // namespace tempiro
