/*
 * Keeps the context's night display flag and its stored setting in step: loading reads it without
 * a message, while setting and toggling share one path that changes, stores and announces it.
 */
#include "timer/night_mode.h"

#include "app/context.h"
#include "storage/settings.h"

namespace tempiro {

void load_night_mode(AppContext& ctx) {
    ctx.night_mode = read_setting(ctx.db, settings::night_mode);
}

void set_night_mode(AppContext& ctx, bool on) {
    ctx.night_mode = on;
    write_setting(ctx.db, settings::night_mode, on);
    show_status(ctx, on ? "Affichage de nuit : rouge seul (R pour revenir à l'affichage normal)"
                        : "Affichage normal rétabli (R pour l'affichage de nuit)");
}

void toggle_night_mode(AppContext& ctx) {
    set_night_mode(ctx, !ctx.night_mode);
}

} // namespace tempiro
