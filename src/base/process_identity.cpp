#include "base/process_identity.h"

#include <cstdlib>
#include <glib.h>
#include <unistd.h>

#include "base/glib_handles.h"
#include "base/path_names.h"

namespace tempiro {

std::string read_small_file(const std::string& path) {
    GStrOwned body;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), out_ptr(body), &size, nullptr)) return {};
    return std::string(body.get(), size);
}

std::string first_line(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

namespace {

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

} // namespace

std::string read_boot_id(const std::string& proc_root) {
    return first_line(read_small_file(join_path(proc_root, "sys/kernel/random/boot_id")));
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
    if (const GStrOwned exe{g_file_read_link(proc_file(proc_root, w.pid, "exe").c_str(), nullptr)})
        return is_tempiro(exe.get(), w.program) ? WriterState::Live : WriterState::Gone;
    // Another user's process hides its executable; its name is still shown.
    const std::string comm = read_small_file(proc_file(proc_root, w.pid, "comm"));
    if (comm.empty()) return WriterState::Unknown;
    return first_line(comm) == "tempiro" ? WriterState::Live : WriterState::Gone;
}

} // namespace tempiro
