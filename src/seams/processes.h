#pragma once
// Starting and stopping external programs (the wake inhibitor). No shell:
// always an argv array.
#include <string>
#include <vector>

namespace tempiro {

struct Processes {
    virtual ~Processes() = default;
    // Starts argv[0] (looked up on PATH) without waiting; returns a handle
    // above 0, or 0 when the program could not be started.
    virtual int spawn(const std::vector<std::string>& argv) = 0;
    virtual bool is_running(int handle) = 0;
    // Ends the process and reaps it, so no zombie is left.
    virtual void kill(int handle) = 0;
};

} // namespace tempiro
