#include "app/lock_file.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include "app/context.h"
#include "base/process_identity.h"
#include "seams/clock.h"

namespace tempiro {

namespace {

std::string lock_body(AppContext& ctx) {
    return "Tempiro\n" + std::to_string(ctx.sv.clock.wall()) + "\n" +
           join_path(ctx.places.program_folder, "tempiro") + "\n" + std::to_string(getpid()) +
           "\n" + read_boot_id(ctx.timer.flags.proc_root) + "\n";
}

bool names_this_run(AppContext& ctx, const Writer& w) {
    return w.pid == static_cast<long>(getpid()) &&
           w.boot_id == read_boot_id(ctx.timer.flags.proc_root);
}

std::int64_t modified_epoch(const std::string& path) {
    GStatBuf st;
    if (g_stat(path.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_mtime);
}

// Another running Tempiro wrote the lock: remembered, so that quitting
// does not delete the lock it still relies on.
void note_other_writer(AppContext& ctx, const std::string& lock) {
    const Writer w = read_lock_writer(lock);
    if (w.pid <= 0 || names_this_run(ctx, w)) return;
    if (writer_state(ctx.timer.flags.proc_root, w, modified_epoch(lock)) == WriterState::Live)
        ctx.lock_other_instance = std::to_string(w.pid) + " " + w.boot_id;
}

void write_lock(AppContext& ctx) {
    const std::string body = lock_body(ctx);
    // A lock that cannot be written is not reported: the run goes on as if
    // it held it.
    g_file_set_contents(lock_path(ctx.places.database).c_str(), body.data(),
                        static_cast<gssize>(body.size()), nullptr);
    ctx.last_lock_write = ctx.sv.clock.wall();
}

} // namespace

std::string lock_path(const std::string& database) {
    return database + ".lock";
}

bool lock_is_live(const std::string& lock, std::int64_t now_epoch) {
    GStatBuf st;
    if (g_stat(lock.c_str(), &st) != 0) return false;
    return now_epoch - static_cast<std::int64_t>(st.st_mtime) < kLockStaleSeconds;
}

Writer read_lock_writer(const std::string& lock) {
    Writer w;
    const std::string body = read_small_file(lock);
    std::string lines[5];
    size_t at = 0;
    for (auto& line : lines) {
        if (at >= body.size()) break;
        const auto nl = body.find('\n', at);
        line = first_line(body.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        at = nl == std::string::npos ? body.size() : nl + 1;
    }
    if (lines[0] != "Tempiro") return w;
    char* end = nullptr;
    const long pid = std::strtol(lines[3].c_str(), &end, 10);
    if (lines[3].empty() || *end != '\0' || pid <= 0 || lines[4].empty()) return w;
    w.pid = pid;
    w.boot_id = lines[4];
    w.program = lines[2];
    return w;
}

LockCheck lock_check(AppContext& ctx) {
    const std::string lock = lock_path(ctx.places.database);
    if (!lock_is_live(lock, std::time(nullptr))) return LockCheck::Free;
    const Writer w = read_lock_writer(lock);
    switch (writer_state(ctx.timer.flags.proc_root, w, modified_epoch(lock))) {
    case WriterState::Gone:
        return LockCheck::Free;
    case WriterState::Live:
        return LockCheck::HeldByTempiro;
    case WriterState::Unknown:
        break;
    }
    return LockCheck::HeldUnknown;
}

bool lock_take(AppContext& ctx, bool force) {
    if (!force && lock_check(ctx) != LockCheck::Free) return false;
    note_other_writer(ctx, lock_path(ctx.places.database));
    write_lock(ctx);
    ctx.lock_held = true;
    return true;
}

void lock_refresh(AppContext& ctx) {
    if (!ctx.lock_held) return;
    std::int64_t now = ctx.sv.clock.wall();
    // A wall clock set back also counts as time to rewrite.
    if (now - ctx.last_lock_write >= kLockRefreshSeconds || now < ctx.last_lock_write) {
        note_other_writer(ctx, lock_path(ctx.places.database));
        write_lock(ctx);
    }
}

void lock_release(AppContext& ctx) {
    if (!ctx.lock_held) return;
    ctx.lock_held = false;
    const std::string lock = lock_path(ctx.places.database);
    // Another instance took the lock since: it is its lock now.
    if (!names_this_run(ctx, read_lock_writer(lock))) return;
    // Another instance shares the database: its next refresh rewrites the
    // file; deleting it would leave that instance unguarded meanwhile.
    if (!ctx.lock_other_instance.empty() &&
        writer_state(ctx.timer.flags.proc_root, parse_instance_id(ctx.lock_other_instance), -1) ==
            WriterState::Live)
        return;
    g_remove(lock.c_str());
}

} // namespace tempiro
