#include "app/system_processes.h"

#include <cerrno>
#include <csignal>
#include <glib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tempiro {

namespace {
// Runs in the child before exec: the child is told to end when we end, so a
// program that was killed does not leave the machine kept awake for hours.
void end_with_parent(gpointer) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}
} // namespace

int SystemProcesses::spawn(const std::vector<std::string>& argv) {
    if (argv.empty()) return 0;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    GPid pid = 0;
    GError* error = nullptr;
    auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                          G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    if (!g_spawn_async(nullptr, args.data(), nullptr, flags, end_with_parent, nullptr, &pid,
                       &error)) {
        g_warning("cannot start %s: %s", argv[0].c_str(), error ? error->message : "?");
        g_clear_error(&error);
        return 0;
    }
    return static_cast<int>(pid);
}

bool SystemProcesses::is_running(int handle) {
    if (handle <= 0) return false;
    int status = 0;
    pid_t r = waitpid(handle, &status, WNOHANG);
    if (r == 0) return true; // still running
    return false;            // exited (now reaped) or not our child
}

void SystemProcesses::kill(int handle) {
    if (handle <= 0) return;
    if (!is_running(handle)) return;
    ::kill(handle, SIGTERM);
    // Give it a moment; a process that ignores SIGTERM gets SIGKILL so that
    // neither it nor a zombie outlives the countdown.
    for (int i = 0; i < 50; ++i) {
        int status = 0;
        pid_t r = waitpid(handle, &status, WNOHANG);
        if (r == handle || (r < 0 && errno == ECHILD)) return;
        g_usleep(10 * 1000);
    }
    ::kill(handle, SIGKILL);
    int status = 0;
    waitpid(handle, &status, 0);
}

} // namespace tempiro
