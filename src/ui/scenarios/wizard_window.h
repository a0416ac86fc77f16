#pragma once
// "Nouveau scénario : assistant": 660 x 470, five pages.
#include <gtk/gtk.h>

#include "seams/windows.h"

namespace tempiro {

struct AppContext;

WizardResult run_wizard_window(AppContext& ctx, GtkWindow* parent);

} // namespace tempiro
