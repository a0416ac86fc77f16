#pragma once
// The memo dialog of a scenario: 640 x 560.
#include <cstdint>
#include <gtk/gtk.h>

namespace tempiro {

struct AppContext;

// True when something was changed; nothing opens for a scenario that
// cannot be read.
bool run_memo_window(AppContext& ctx, GtkWindow* parent, std::int64_t scenario_id);

} // namespace tempiro
