#include "ui/windows_gtk.h"

#include "app/context.h"
#include "ui/scenarios/editor_window.h"
#include "ui/scenarios/manager_window.h"
#include "ui/scenarios/memo_window.h"
#include "ui/scenarios/wizard_window.h"

namespace tempiro {

// Each window is added here as it is built; until then the command does nothing.
void GtkWindows::open_tools(bool) {}
std::int64_t GtkWindows::open_correction(std::int64_t) { return 0; }
std::optional<AgitationPlan> GtkWindows::open_agitation(const AgitationPlan&) { return std::nullopt; }
void GtkWindows::open_time_manager() {}
std::int64_t GtkWindows::open_editor(std::int64_t scenario_id) {
    return run_editor_window(*ctx, parent, scenario_id);
}
WizardResult GtkWindows::open_wizard() { return run_wizard_window(*ctx, parent); }
ManagerResult GtkWindows::open_manager() { return run_manager_window(*ctx, parent); }
bool GtkWindows::open_memo(std::int64_t scenario_id) {
    return run_memo_window(*ctx, parent, scenario_id);
}
bool GtkWindows::open_admin() { return false; }

} // namespace tempiro
