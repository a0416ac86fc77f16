#pragma once
// The lock file beside the database (path + ".lock"): it warns a second
// program that the file is in use. Only its existence and modification time
// matter; a crashed run's lock goes stale 15 minutes after its last refresh.
#include <cstdint>
#include <string>

namespace tempiro {

struct AppContext;

constexpr std::int64_t kLockStaleSeconds = 900;
constexpr std::int64_t kLockRefreshSeconds = 10;

std::string lock_path(const std::string& database);
// The file exists and was modified less than 900 s before now (real epoch seconds).
bool lock_is_live(const std::string& lock, std::int64_t now_epoch);
// Without force a live lock makes this fail and leaves the file alone.
bool lock_take(AppContext& ctx, bool force);
// Every timer pass: rewrite the file when 10 s or more passed since the last write.
void lock_refresh(AppContext& ctx);
// At shut-down only.
void lock_release(AppContext& ctx);

} // namespace tempiro
