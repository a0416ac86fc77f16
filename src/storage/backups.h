#pragma once
// Copies of the database file taken before anything that can destroy user
// data: silent automatic backups in the "backups" folder (the 20 newest of
// each database kept), and the named copies the administration takes before
// an operation or on demand. Every copy is a complete database that can
// replace the live file. Nothing here asks the user anything.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tempiro {

class Db;

// Automatic backups kept per database.
inline constexpr std::size_t kAutomaticBackupsKept = 20;

// "20240315_142530" for a wall time (local calendar time read as UTC).
std::string backup_stamp(std::int64_t wall);

// The reason as it goes into a file name: spaces and the characters that
// file systems or shells treat specially become "_"; "sans_nom" when
// nothing is left.
std::string backup_reason_text(std::string_view reason);

// Copies the database file source to destination, replacing a file of that
// name; db is the connection that may have the source open. False when the
// source path is empty, the file does not exist, or the copy failed; a
// failed copy leaves no partial file behind and never touches an existing
// destination.
bool copy_database_file(Db& db, const std::string& source, const std::string& destination);

// Silent copy of the database file `database` (the one db has open) into
// its folder's "backups" sub-folder before a risky scenario or sequence
// change, named from the wall time. The path of the copy, or "" when none
// was made.
std::string automatic_backup(Db& db, const std::string& database, std::int64_t wall,
                             std::string_view reason);

// Keeps the `keep` newest automatic backups of the database whose file stem
// is `stem` in `folder`; other files, and other databases' backups, are left
// alone. Returns the number of files removed.
std::size_t prune_automatic_backups(const std::string& folder, const std::string& stem,
                                    std::size_t keep = kAutomaticBackupsKept);

// Removes the temporary files of copies into `folder` that a run killed
// while copying left behind (copies being written now by a live run are
// kept). Every copy into a folder does it first; the number removed.
std::size_t remove_abandoned_copies(const std::string& folder);

// The newest copy of the database file `database` (by the time it was
// written): its automatic backups and upgrade copies in the "backups"
// folder, the administration's copies beside it. "" when there is none.
std::string latest_backup(const std::string& database);

// D + B + "_backup_" + stamp + ".db": the copy of the database file D + B
// ".db" the administration takes at that wall time.
std::string operation_backup_path(const std::string& database, std::int64_t wall);

} // namespace tempiro
