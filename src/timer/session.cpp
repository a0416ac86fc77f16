/*
 * Stamps status texts with the tick from which their display time is counted, and builds this
 * run's instance id once, on first use.
 */
#include "timer/session.h"

#include <unistd.h>

#include "seams/clock.h"
#include "base/process_identity.h"

namespace tempiro {

void show_status(TimerSession& run, std::string text) {
    run.status.text = std::move(text);
    run.status.shown_at_tick = run.clock.tick_ms();
}

std::string instance_id(TimerSession& run) {
    if (run.instance.empty())
        run.instance = std::to_string(getpid()) + " " + read_boot_id(run.proc_root);
    return run.instance;
}

} // namespace tempiro
