#pragma once
// The "Sons" tab of the tools window: one volume per cue, each with a
// button to hear it.
#include <gtk/gtk.h>

namespace tempiro {

struct AppContext;

GtkWidget* sound_levels_tab(AppContext& ctx);

} // namespace tempiro
