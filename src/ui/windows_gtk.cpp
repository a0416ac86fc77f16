#include "ui/windows_gtk.h"

#include "app/context.h"
#include "ui/admin/admin_window.h"
#include "ui/knowledge/correction_window.h"
#include "ui/knowledge/form_widgets.h"
#include "ui/knowledge/time_manager_window.h"
#include "ui/knowledge/tools_window.h"
#include "ui/scenarios/agitation_window.h"

namespace tempiro {

// Each window opens over the innermost window showing, so that a window
// opened from another is modal over that one.
void GtkWindows::open_tools(bool from_main) {
    if (ctx) run_tools_window(*ctx, innermost_window(*ctx, parent), from_main);
}
std::int64_t GtkWindows::open_correction(std::int64_t line_id) {
    return ctx ? run_correction_window(*ctx, innermost_window(*ctx, parent), line_id) : 0;
}
std::optional<AgitationPlan> GtkWindows::open_agitation(const AgitationPlan& plan) {
    if (!ctx) return std::nullopt;
    return run_agitation_window(*ctx, innermost_window(*ctx, parent), plan);
}
void GtkWindows::open_time_manager() {
    if (ctx) run_time_manager_window(*ctx, innermost_window(*ctx, parent));
}
std::int64_t GtkWindows::open_editor(std::int64_t) {
    return 0;
}
WizardResult GtkWindows::open_wizard() {
    return {};
}
ManagerResult GtkWindows::open_manager() {
    return {};
}
bool GtkWindows::open_memo(std::int64_t) {
    return false;
}
bool GtkWindows::open_admin() {
    return ctx && open_administration(*ctx, innermost_window(*ctx, parent));
}

} // namespace tempiro
