/*
 * Opens each secondary window over the one that is innermost in the window stack at the moment of
 * the call, so that windows opened from one another pile up in order. The ctx pointer must be set
 * first: while it is null no window opens, and a method that returns a value gives 0, false,
 * nullopt or a default-constructed result.
 */
#include "ui/windows_gtk.h"

#include "app/context.h"
#include "ui/admin/admin_window.h"
#include "ui/gtk/window_stack.h"
#include "ui/knowledge/correction_window.h"
#include "ui/knowledge/time_manager_window.h"
#include "ui/knowledge/tools_window.h"
#include "ui/scenarios/agitation_window.h"
#include "ui/scenarios/editor_window.h"
#include "ui/scenarios/manager_window.h"
#include "ui/scenarios/memo_window.h"
#include "ui/scenarios/wizard_window.h"

namespace tempiro {

// A window opened from another is modal over that one.
void GtkWindows::open_tools(bool from_main) {
    if (ctx) run_tools_window(*ctx, window_stack().innermost(), from_main);
}
std::int64_t GtkWindows::open_correction(std::int64_t line_id) {
    return ctx ? run_correction_window(*ctx, window_stack().innermost(), line_id) : 0;
}
std::optional<AgitationPlan> GtkWindows::open_agitation(const AgitationPlan& plan) {
    if (!ctx) return std::nullopt;
    return run_agitation_window(*ctx, window_stack().innermost(), plan);
}
void GtkWindows::open_time_manager() {
    if (ctx) run_time_manager_window(*ctx, window_stack().innermost());
}
std::int64_t GtkWindows::open_editor(std::int64_t scenario_id) {
    return ctx ? run_editor_window(*ctx, window_stack().innermost(), scenario_id) : 0;
}
WizardResult GtkWindows::open_wizard() {
    return ctx ? run_wizard_window(*ctx, window_stack().innermost()) : WizardResult{};
}
ManagerResult GtkWindows::open_manager() {
    return ctx ? run_manager_window(*ctx, window_stack().innermost()) : ManagerResult{};
}
bool GtkWindows::open_memo(std::int64_t scenario_id) {
    // The && tests ctx before *ctx is evaluated, so a null context gives false here, just as a
    // false answer from the window does.
    return ctx && run_memo_window(*ctx, window_stack().innermost(), scenario_id);
}
bool GtkWindows::open_admin() {
    return ctx && open_administration(*ctx, window_stack().innermost());
}

} // namespace tempiro
