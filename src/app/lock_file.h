#pragma once
// The lock file beside the database (path + ".lock"): it warns a second
// program that the file is in use. Its first three lines ("Tempiro", the
// date-time, the program's path) are what other programs read, together with
// the file's age: a crashed run's lock goes stale 15 minutes after its last
// refresh. The process id and the boot id on the next two lines let a new run
// see at once that the writer is gone, so a crash costs no extra question.
#include <cstdint>
#include <string>

#include "base/process_identity.h"

namespace tempiro {

struct AppContext;

constexpr std::int64_t kLockStaleSeconds = 900;
constexpr std::int64_t kLockRefreshSeconds = 10;

std::string lock_path(const std::string& database);
// The file exists and was modified less than 900 s before now (real epoch seconds).
bool lock_is_live(const std::string& lock, std::int64_t now_epoch);

// The writer named by a lock file (pid 0 when it names none).
Writer read_lock_writer(const std::string& lock);

enum class LockCheck {
    Free,          // no lock, a stale one, or one whose writer is provably gone
    HeldByTempiro, // another Tempiro runs on this database now
    HeldUnknown,   // a fresh lock whose writer cannot be checked
};
// What the lock file says, read only: its age and its writer.
LockCheck lock_check(AppContext& ctx);
// Takes the lock when it is free, in one step that two starts at the same
// instant cannot both pass: the file is held exclusively (flock) for the
// whole run, and only its holder may call it free. Free when this run holds
// it now; otherwise why not, and the file is left as it was.
LockCheck lock_acquire(AppContext& ctx);
// Without force, anything but a free lock makes this fail and leaves the file alone.
bool lock_take(AppContext& ctx, bool force);
// Every timer pass: rewrite the file when 10 s or more passed since the last write.
void lock_refresh(AppContext& ctx);
// At shut-down only. The file is deleted only when it names this run and no
// other running Tempiro was seen sharing the database.
void lock_release(AppContext& ctx);

} // namespace tempiro
