#include "app/inhibitor.h"

#include "app/context.h"
#include "seams/processes.h"

namespace tempiro {

void inhibitor_follow(AppContext& ctx, bool counting_down) {
    if (counting_down == ctx.inhibitor_on) return;
    ctx.inhibitor_on = counting_down;
    if (counting_down) {
        // A machine without systemd-inhibit simply gets 0: the countdown runs
        // on without it and nothing is reported.
        ctx.inhibitor_handle =
            ctx.processes.spawn({"systemd-inhibit", "--what=idle:sleep", "--who=Tempiro",
                                 "--why=Developpement", "--mode=block", "sleep", "10800"});
    } else {
        if (ctx.inhibitor_handle > 0 && ctx.processes.is_running(ctx.inhibitor_handle))
            ctx.processes.kill(ctx.inhibitor_handle);
        ctx.inhibitor_handle = 0;
    }
}

} // namespace tempiro
