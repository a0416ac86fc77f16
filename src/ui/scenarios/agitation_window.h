#pragma once
// The window of the dialog "Agitation de l'étape".
#include <gtk/gtk.h>
#include <optional>

#include "domain/records.h"

namespace tempiro {

struct AppContext;

// Modal over the parent, on a copy of the plan: the edited plan on "OK",
// nothing on "Annuler", Escape or the close button.
std::optional<AgitationPlan> run_agitation_window(AppContext& ctx, GtkWindow* parent,
                                                  const AgitationPlan& plan);

} // namespace tempiro
