#pragma once
// The window of the correction dialog.
#include <cstdint>
#include <gtk/gtk.h>

namespace tempiro {

struct AppContext;

// Modal over the parent; the id of the line that holds the adopted time,
// 0 when the user leaves without adopting one or the line does not exist.
std::int64_t run_correction_window(AppContext& ctx, GtkWindow* parent, std::int64_t line_id);

} // namespace tempiro
