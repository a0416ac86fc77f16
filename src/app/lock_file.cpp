#include "app/lock_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/context.h"
#include "base/file_descriptor.h"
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

// Written in place, on the file this run holds: a new file under the name
// would leave the exclusive hold on the old one.
void write_lock(AppContext& ctx) {
    const std::string lock = lock_path(ctx.places.database);
    if (!ctx.lock_file)
        ctx.lock_file.reset(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    // A lock that cannot be written is not reported: the run goes on as if
    // it held it.
    if (ctx.lock_file) {
        const std::string body = lock_body(ctx);
        if (::ftruncate(ctx.lock_file.get(), 0) == 0 &&
            ::lseek(ctx.lock_file.get(), 0, SEEK_SET) == 0)
            write_all(ctx.lock_file.get(), body);
    }
    ctx.last_lock_write = ctx.sv.clock.wall();
}

bool same_file(int fd, const std::string& path) {
    struct stat a {};
    struct stat b {};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool is_empty(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_size == 0;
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

LockCheck lock_acquire(AppContext& ctx) {
    const std::string lock = lock_path(ctx.places.database);
    ctx.lock_file.reset();
    // A run that quits removes the file while it holds it: whoever held the
    // old file meanwhile tries again on the new one.
    for (int attempt = 0; attempt < 10; ++attempt) {
        bool created = true;
        FdOwned fd(::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (!fd && errno == EEXIST) {
            created = false;
            fd.reset(::open(lock.c_str(), O_RDWR | O_CLOEXEC));
            if (!fd && errno == ENOENT) continue; // removed in between
        }
        if (!fd) {
            // No lock file can be made here (a read-only folder): what an
            // existing one says is all there is to go by.
            const LockCheck c = lock_check(ctx);
            if (c == LockCheck::Free) {
                write_lock(ctx);
                ctx.lock_held = true;
            }
            return c;
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) return LockCheck::HeldByTempiro; // another run holds it now
            // A file system without flock: the file's age and writer decide.
            const LockCheck c = created ? LockCheck::Free : lock_check(ctx);
            if (c != LockCheck::Free) return c;
        } else if (!same_file(fd.get(), lock)) {
            continue;
        } else if (!created && !is_empty(fd.get())) {
            // Held now, but written by a program that does not hold it this
            // way: an earlier Tempiro, or another program sharing the file.
            // An empty file is another start's, made an instant ago and not
            // yet held: the holder takes it.
            if (const LockCheck c = lock_check(ctx); c != LockCheck::Free) return c;
        }
        note_other_writer(ctx, lock);
        ctx.lock_file = std::move(fd);
        write_lock(ctx);
        ctx.lock_held = true;
        return LockCheck::Free;
    }
    return LockCheck::HeldByTempiro;
}

bool lock_take(AppContext& ctx, bool force) {
    if (lock_acquire(ctx) == LockCheck::Free) return true;
    if (!force) return false;
    // Taken over at the user's word: the file is written, not held.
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
    // Removed while still held, then let go: a start waiting on the old file
    // sees it gone and makes a new one.
    FdOwned held = std::move(ctx.lock_file);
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
