#pragma once
// The program's real process starter, behind the Processes seam.
#include "seams/processes.h"

namespace tempiro {

// g_spawn_async + waitpid(WNOHANG).
struct SystemProcesses final : Processes {
    int spawn(const std::vector<std::string>& argv) override;
    bool is_running(int handle) override;
    void kill(int handle) override;
};

} // namespace tempiro
