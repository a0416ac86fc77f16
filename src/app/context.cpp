#include "app/context.h"

#include "app/clock.h"

namespace tempiro {

void show_status(AppContext& ctx, std::string text) {
    ctx.status.text = std::move(text);
    ctx.status.shown_at_tick = ctx.clock.tick_ms();
}

} // namespace tempiro
