#include "app/lock_file.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include "app/clock.h"
#include "app/context.h"

namespace tempiro {

namespace {

std::string read_small_file(const std::string& path) {
    gchar* body = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), &body, &size, nullptr)) return {};
    std::string out(body, size);
    g_free(body);
    return out;
}

std::string first_line(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

std::string proc_file(const std::string& proc_root, long pid, const char* name) {
    return join_path(proc_root, std::to_string(pid) + "/" + name);
}

// The state letter of /proc/<pid>/stat, after the command in brackets; 0
// when there is no such process.
char process_state(const std::string& proc_root, long pid) {
    const std::string stat = read_small_file(proc_file(proc_root, pid, "stat"));
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return 0;
    return stat[close + 2];
}

// When this machine started, in real epoch seconds; 0 when unknown.
std::int64_t boot_epoch(const std::string& proc_root) {
    const std::string stat = read_small_file(join_path(proc_root, "stat"));
    const auto at = stat.find("\nbtime ");
    if (at == std::string::npos) return 0;
    return std::strtoll(stat.c_str() + at + 7, nullptr, 10);
}

bool is_tempiro(const std::string& path, const std::string& program) {
    std::string p = path;
    // A running program whose file was replaced (rebuilt, upgraded).
    const std::string deleted = " (deleted)";
    if (p.size() > deleted.size() &&
        p.compare(p.size() - deleted.size(), deleted.size(), deleted) == 0)
        p.resize(p.size() - deleted.size());
    if (!program.empty() && p == program) return true;
    const auto slash = p.rfind('/');
    return p.substr(slash == std::string::npos ? 0 : slash + 1) == "tempiro";
}

std::string lock_body(AppContext& ctx) {
    return "Tempiro\n" + std::to_string(ctx.clock.wall()) + "\n" +
           join_path(ctx.paths.program_folder, "tempiro") + "\n" + std::to_string(getpid()) + "\n" +
           read_boot_id(ctx.proc_root) + "\n";
}

bool names_this_run(AppContext& ctx, const Writer& w) {
    return w.pid == static_cast<long>(getpid()) && w.boot_id == read_boot_id(ctx.proc_root);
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
    if (writer_state(ctx.proc_root, w, modified_epoch(lock)) == WriterState::Live)
        ctx.lock_other_instance = std::to_string(w.pid) + " " + w.boot_id;
}

void write_lock(AppContext& ctx) {
    const std::string body = lock_body(ctx);
    // A lock that cannot be written is not reported: the run goes on as if
    // it held it.
    g_file_set_contents(lock_path(ctx.paths.database).c_str(), body.data(),
                        static_cast<gssize>(body.size()), nullptr);
    ctx.last_lock_write = ctx.clock.wall();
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

std::string read_boot_id(const std::string& proc_root) {
    return first_line(read_small_file(join_path(proc_root, "sys/kernel/random/boot_id")));
}

std::string instance_id(AppContext& ctx) {
    if (ctx.instance.empty())
        ctx.instance = std::to_string(getpid()) + " " + read_boot_id(ctx.proc_root);
    return ctx.instance;
}

Writer parse_instance_id(const std::string& text) {
    Writer w;
    const auto space = text.find(' ');
    if (space == std::string::npos) return w;
    char* end = nullptr;
    const long pid = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + space || pid <= 0) return w;
    w.pid = pid;
    w.boot_id = first_line(text.substr(space + 1));
    return w;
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

WriterState writer_state(const std::string& proc_root, const Writer& w,
                         std::int64_t written_epoch) {
    if (w.pid <= 0 || w.boot_id.empty()) return WriterState::Unknown;
    const std::string boot = read_boot_id(proc_root);
    if (boot.empty()) return WriterState::Unknown;
    if (w.boot_id != boot) {
        // A machine that restarted since: every process of that boot is gone.
        // Written after this boot began, it comes from another machine
        // sharing the file, which may well be running.
        if (written_epoch < 0) return WriterState::Gone;
        const std::int64_t booted = boot_epoch(proc_root);
        return booted > 0 && written_epoch < booted ? WriterState::Gone : WriterState::Unknown;
    }
    // Our own process id on this boot: a crashed run whose id came round again.
    if (w.pid == static_cast<long>(getpid())) return WriterState::Gone;
    const char state = process_state(proc_root, w.pid);
    if (state == 0 || state == 'Z' || state == 'X') return WriterState::Gone;
    if (gchar* exe = g_file_read_link(proc_file(proc_root, w.pid, "exe").c_str(), nullptr)) {
        const bool ours = is_tempiro(exe, w.program);
        g_free(exe);
        return ours ? WriterState::Live : WriterState::Gone;
    }
    // Another user's process hides its executable; its name is still shown.
    const std::string comm = read_small_file(proc_file(proc_root, w.pid, "comm"));
    if (comm.empty()) return WriterState::Unknown;
    return first_line(comm) == "tempiro" ? WriterState::Live : WriterState::Gone;
}

LockCheck lock_check(AppContext& ctx) {
    const std::string lock = lock_path(ctx.paths.database);
    if (!lock_is_live(lock, std::time(nullptr))) return LockCheck::Free;
    const Writer w = read_lock_writer(lock);
    switch (writer_state(ctx.proc_root, w, modified_epoch(lock))) {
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
    note_other_writer(ctx, lock_path(ctx.paths.database));
    write_lock(ctx);
    ctx.lock_held = true;
    return true;
}

void lock_refresh(AppContext& ctx) {
    if (!ctx.lock_held) return;
    std::int64_t now = ctx.clock.wall();
    // A wall clock set back also counts as time to rewrite.
    if (now - ctx.last_lock_write >= kLockRefreshSeconds || now < ctx.last_lock_write) {
        note_other_writer(ctx, lock_path(ctx.paths.database));
        write_lock(ctx);
    }
}

void lock_release(AppContext& ctx) {
    if (!ctx.lock_held) return;
    ctx.lock_held = false;
    const std::string lock = lock_path(ctx.paths.database);
    // Another instance took the lock since: it is its lock now.
    if (!names_this_run(ctx, read_lock_writer(lock))) return;
    // Another instance shares the database: its next refresh rewrites the
    // file; deleting it would leave that instance unguarded meanwhile.
    if (!ctx.lock_other_instance.empty() &&
        writer_state(ctx.proc_root, parse_instance_id(ctx.lock_other_instance), -1) ==
            WriterState::Live)
        return;
    g_remove(lock.c_str());
}

} // namespace tempiro
