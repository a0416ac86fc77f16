#pragma once
// "Bouteilles": 900 x 640.
#include <cstdint>
#include <gtk/gtk.h>

namespace tempiro {

struct AppContext;

// True when a bottle or its history was changed.
bool run_bottles_window(AppContext& ctx, GtkWindow* parent, std::int64_t bottle_id);

} // namespace tempiro
