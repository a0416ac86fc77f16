#pragma once
// The administration windows place their controls at fixed pixel positions
// and sizes (with the tighter controls of WindowLook::Table).
#include <gtk/gtk.h>

namespace tempiro {

// A label that never asks for more width than it is given (a fixed-size
// window grows to its children's natural width otherwise): long texts are
// ellipsized.
void fit_label(GtkWidget* label);

// Puts the widget at (x, y) in the fixed container with at least w x h.
void place(GtkWidget* fixed, GtkWidget* widget, int x, int y, int w, int h);

} // namespace tempiro
