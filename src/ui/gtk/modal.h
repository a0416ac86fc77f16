#pragma once
// Running a secondary window modally over its parent, the way every window
// of the program does: parent disabled while it is open and activated again
// when it closes; Escape and the close button act as its cancel or close
// button; the window is on top of the window stack meanwhile, so that the
// windows and questions it opens sit over it.
#include <functional>
#include <gtk/gtk.h>

#include "base/window_parts.h"

namespace tempiro {

struct ModalWindow {
    GtkWidget* window = nullptr; // a GtkWindow built by the caller
    GtkWindow* parent = nullptr;
    // Called for Escape and the close button; return true to close.
    // Unset: they close the window.
    std::function<bool()> on_cancel;
};

// Creates a fixed-size (or resizable) toplevel with a title, transient for
// the parent and centred on it.
GtkWidget* new_modal_window(const char* title, GtkWindow* parent, int width, int height,
                            bool resizable = false);
// The same with the title and size of the window's frame.
inline GtkWidget* new_modal_window(const WindowFrame& frame, GtkWindow* parent,
                                   bool resizable = false) {
    return new_modal_window(frame.title, parent, frame.width, frame.height, resizable);
}

// Shows the window and runs a nested loop until close_modal() is called or
// on_cancel agrees to close. The window is destroyed before returning.
void run_modal_window(ModalWindow& w);
// Ends the innermost run_modal_window() of this window.
void close_modal(GtkWidget* window);

} // namespace tempiro
