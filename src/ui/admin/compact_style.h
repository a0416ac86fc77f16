#pragma once
// The administration windows place their controls at fixed pixel positions
// and sizes; the default theme's buttons and entries are taller than those
// rows allow, so these windows use a tighter padding.
#include <gtk/gtk.h>

namespace tempiro {

// Gives the window, and every control inside it, the compact look.
void use_compact_controls(GtkWidget* window);

// A label that never asks for more width than it is given (a fixed-size
// window grows to its children's natural width otherwise): long texts are
// ellipsized.
void fit_label(GtkWidget* label);

// Puts the widget at (x, y) in the fixed container with at least w x h.
void place(GtkWidget* fixed, GtkWidget* widget, int x, int y, int w, int h);

} // namespace tempiro
