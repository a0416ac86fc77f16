#pragma once
// The secondary windows opened from the main window.
#include <gtk/gtk.h>

#include "seams/windows.h"

namespace tempiro {

struct AppContext;

// Each window opens over the innermost window of the window stack; each
// opening is defined in the window's own file.
struct GtkWindows final : Windows {
    AppContext* ctx = nullptr;

    void open_tools(bool from_main) override;
    std::int64_t open_correction(std::int64_t line_id) override;
    std::optional<AgitationPlan> open_agitation(const AgitationPlan& plan) override;
    void open_time_manager() override;
    std::int64_t open_editor(std::int64_t scenario_id) override;
    WizardResult open_wizard() override;
    ManagerResult open_manager() override;
    bool open_memo(std::int64_t scenario_id) override;
    bool open_admin() override;
    bool open_bottles(std::int64_t bottle_id) override;
};

} // namespace tempiro
