/*
 * Keeps the display's night flag in step with its stored setting: loading reads the setting into
 * the view, while setting or toggling changes the view, writes the setting and announces the new
 * state.
 */
#include "display/night_mode.h"

#include "display/display_session.h"
#include "storage/settings.h"

namespace tempiro {

void load_night_mode(DisplaySession& view) {
    view.night_mode = read_setting(view.db, settings::night_mode);
}

void set_night_mode(DisplaySession& view, bool on) {
    view.night_mode = on;
    write_setting(view.db, settings::night_mode, on);
    show_status(view, on ? "Affichage de nuit : rouge seul (R pour revenir à l'affichage normal)"
                         : "Affichage normal rétabli (R pour l'affichage de nuit)");
}

void toggle_night_mode(DisplaySession& view) {
    set_night_mode(view, !view.night_mode);
}

} // namespace tempiro
