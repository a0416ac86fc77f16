#include "ui/windows_gtk.h"

#include "app/context.h"
#include "ui/admin/admin_window.h"

namespace tempiro {

// Each window is added here as it is built; until then the command does nothing.
void GtkWindows::open_tools(bool) {}
std::int64_t GtkWindows::open_correction(std::int64_t) { return 0; }
std::optional<AgitationPlan> GtkWindows::open_agitation(const AgitationPlan&) { return std::nullopt; }
void GtkWindows::open_time_manager() {}
std::int64_t GtkWindows::open_editor(std::int64_t) { return 0; }
WizardResult GtkWindows::open_wizard() { return {}; }
ManagerResult GtkWindows::open_manager() { return {}; }
bool GtkWindows::open_memo(std::int64_t) { return false; }
bool GtkWindows::open_admin() { return ctx && open_administration(*ctx, parent); }

} // namespace tempiro
