#include "app/inhibitor.h"

#include "seams/processes.h"

namespace tempiro {

void Inhibitor::follow(bool counting_down) {
    if (counting_down == on) return;
    on = counting_down;
    if (counting_down) {
        // A machine without systemd-inhibit simply gets 0: the countdown runs
        // on without it and nothing is reported.
        handle = processes.spawn({"systemd-inhibit", "--what=idle:sleep", "--who=Tempiro",
                                  "--why=Developpement", "--mode=block", "sleep", "10800"});
    } else {
        if (handle > 0 && processes.is_running(handle)) processes.kill(handle);
        handle = 0;
    }
}

} // namespace tempiro
