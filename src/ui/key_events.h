#pragma once
// Every key event of the program passes here before GTK handles it, so that
// the main window and the questions can tell a fresh press from the
// keyboard's auto-repeat, or from a key held since before a question appeared.
#include <gtk/gtk.h>

#include "app/keys.h"

namespace tempiro {

// Once, after GTK is initialised.
void install_key_tracking();
// For the key press being handled: true when it is an auto-repeat.
bool key_event_repeated(const GdkEventKey* event);
HeldKeys& held_keys();

} // namespace tempiro
