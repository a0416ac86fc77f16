/*
 * Keeps the night choice both in the view's flag and in the stored setting, from which a later
 * load restores it.
 */
#include "display/night_mode.h"

#include "display/display_state.h"
#include "seams/services.h"
#include "storage/settings.h"
#include "timer/timer_state.h"

namespace tempiro {

void load_night_mode(Db& db, DisplayState& view) {
    view.night_mode = read_setting(db, settings::night_mode);
}

void set_night_mode(const Services& sv, TimerState& t, DisplayState& view, bool on) {
    view.night_mode = on;
    write_setting(sv.db, settings::night_mode, on);
    show_status(sv, t,
                on ? "Affichage de nuit : rouge seul (R pour revenir à l'affichage normal)"
                   : "Affichage normal rétabli (R pour l'affichage de nuit)");
}

void toggle_night_mode(const Services& sv, TimerState& t, DisplayState& view) {
    // Negates the view's flag without reading the setting, so the first toggle starts from the
    // remembered choice only after load_night_mode.
    set_night_mode(sv, t, view, !view.night_mode);
}

} // namespace tempiro
