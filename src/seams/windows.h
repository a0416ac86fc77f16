#pragma once
// The secondary windows, as the keyboard commands and the other windows open
// them. Each runs modally and returns its result; the GTK implementation
// lives in ui/, tests use fakes with scripted results.
#include <cstdint>
#include <optional>

#include "domain/records.h"

namespace tempiro {

struct WizardResult {
    std::int64_t scenario_id = 0;   // created scenario, 0 when none
    bool open_in_editor = false;    // open the created scenario in the editor
    bool wants_full_editor = false; // the user asked for the full editor instead
};

struct ManagerResult {
    std::int64_t scenario_id = 0; // scenario to load, 0 when none
    bool changed = false;         // scenarios were changed
};

struct Windows {
    virtual ~Windows() = default;
    // from_main: opened from the main window (the session correction is offered).
    virtual void open_tools(bool from_main) = 0;
    // Returns the id of the dev-time line chosen or created, 0 when cancelled.
    virtual std::int64_t open_correction(std::int64_t line_id) = 0;
    virtual std::optional<AgitationPlan> open_agitation(const AgitationPlan& plan) = 0;
    virtual void open_time_manager() = 0;
    // scenario_id 0: a new scenario. Returns the saved scenario's id, 0 when cancelled.
    virtual std::int64_t open_editor(std::int64_t scenario_id) = 0;
    virtual WizardResult open_wizard() = 0;
    virtual ManagerResult open_manager() = 0;
    // True when the memo was changed.
    virtual bool open_memo(std::int64_t scenario_id) = 0;
    // The administration's confirmation and window; true when the window was
    // opened (and is closed again).
    virtual bool open_admin() = 0;
};

// For runs without a GUI (tests, tools): every window is cancelled at once.
struct NoWindows final : Windows {
    void open_tools(bool) override {}
    std::int64_t open_correction(std::int64_t) override { return 0; }
    std::optional<AgitationPlan> open_agitation(const AgitationPlan&) override {
        return std::nullopt;
    }
    void open_time_manager() override {}
    std::int64_t open_editor(std::int64_t) override { return 0; }
    WizardResult open_wizard() override { return {}; }
    ManagerResult open_manager() override { return {}; }
    bool open_memo(std::int64_t) override { return false; }
    bool open_admin() override { return false; }
};

} // namespace tempiro
