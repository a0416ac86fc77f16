#pragma once
// The scenario editor window: 980 x 636, tabs "Film" and "Suite".
#include <cstdint>
#include <gtk/gtk.h>

namespace tempiro {

struct AppContext;

// scenario_id 0: a new scenario. The saved scenario's id, or 0.
std::int64_t run_editor_window(AppContext& ctx, GtkWindow* parent, std::int64_t scenario_id);

} // namespace tempiro
