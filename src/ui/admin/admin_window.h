#pragma once
// The administration window: 1110 x 626, modal over the main window.
#include <gtk/gtk.h>

namespace tempiro {

struct AppContext;

// Key A: asks for the confirmation word, then runs the window until it is
// closed. True when the window was opened.
bool open_administration(AppContext& ctx, GtkWindow* parent);

// Runs the window until it is closed.
void run_admin_window(AppContext& ctx, GtkWindow* parent);

} // namespace tempiro
