/*
 * Stamps information-line texts with the tick and builds this run's identity on demand.
 */
#include "timer/timer_state.h"

#include <unistd.h>

#include "base/process_identity.h"
#include "seams/clock.h"
#include "seams/services.h"

namespace tempiro {

void show_status(const Services& sv, TimerState& t, std::string text) {
    t.status.text = std::move(text);
    t.status.shown_at_tick = sv.clock.tick_ms();
}

std::string instance_id(TimerState& t) {
    // Built on first use, then kept: a later change of proc_root has no effect.
    if (t.flags.instance.empty())
        t.flags.instance = std::to_string(getpid()) + " " + read_boot_id(t.flags.proc_root);
    return t.flags.instance;
}

} // namespace tempiro
