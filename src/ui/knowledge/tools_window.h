#pragma once
// The window "Outils" and its five calculators.
#include <gtk/gtk.h>

namespace tempiro {

struct AppContext;

// Modal over the parent. from_main: opened from the main window, where a
// corrected time may go to the selected step for this session.
void run_tools_window(AppContext& ctx, GtkWindow* parent, bool from_main);

} // namespace tempiro
