#pragma once
// "Gestion des scénarios": 860 x 560.
#include <gtk/gtk.h>

#include "seams/windows.h"

namespace tempiro {

struct AppContext;

ManagerResult run_manager_window(AppContext& ctx, GtkWindow* parent);

} // namespace tempiro
