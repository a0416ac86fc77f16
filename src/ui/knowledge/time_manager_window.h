#pragma once
// The window "Temps de développement".
#include <gtk/gtk.h>

namespace tempiro {

struct AppContext;

// Modal over the parent; returns when the user closes it.
void run_time_manager_window(AppContext& ctx, GtkWindow* parent);

} // namespace tempiro
