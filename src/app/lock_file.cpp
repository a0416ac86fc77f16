#include "app/lock_file.h"

#include <cstdio>
#include <ctime>
#include <glib.h>
#include <glib/gstdio.h>

#include "app/clock.h"
#include "app/context.h"

namespace tempiro {

std::string lock_path(const std::string& database) {
    return database + ".lock";
}

bool lock_is_live(const std::string& lock, std::int64_t now_epoch) {
    GStatBuf st;
    if (g_stat(lock.c_str(), &st) != 0) return false;
    return now_epoch - static_cast<std::int64_t>(st.st_mtime) < kLockStaleSeconds;
}

static void write_lock(AppContext& ctx) {
    std::string body = "Tempiro\n" + std::to_string(ctx.clock.wall()) + "\n" +
                       join_path(ctx.paths.program_folder, "tempiro") + "\n";
    // A lock that cannot be written is not reported: the run goes on as if
    // it held it.
    g_file_set_contents(lock_path(ctx.paths.database).c_str(), body.data(),
                        static_cast<gssize>(body.size()), nullptr);
    ctx.last_lock_write = ctx.clock.wall();
}

bool lock_take(AppContext& ctx, bool force) {
    if (!force && lock_is_live(lock_path(ctx.paths.database), std::time(nullptr))) return false;
    write_lock(ctx);
    ctx.lock_held = true;
    return true;
}

void lock_refresh(AppContext& ctx) {
    if (!ctx.lock_held) return;
    std::int64_t now = ctx.clock.wall();
    // A wall clock set back also counts as time to rewrite.
    if (now - ctx.last_lock_write >= kLockRefreshSeconds || now < ctx.last_lock_write)
        write_lock(ctx);
}

void lock_release(AppContext& ctx) {
    if (!ctx.lock_held) return;
    g_remove(lock_path(ctx.paths.database).c_str());
    ctx.lock_held = false;
}

} // namespace tempiro
