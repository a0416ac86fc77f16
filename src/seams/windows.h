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

// A window that is not there (tests, tools, a run without a GUI) is
// cancelled at once: each opening has that as its default, so a new window
// is one declaration here and one override in ui/windows_gtk.h, defined in
// the window's own file.
struct Windows {
    virtual ~Windows() = default;
    // from_main: opened from the main window (the session correction is offered).
    virtual void open_tools(bool /*from_main*/) {}
    // Returns the id of the dev-time line chosen or created, 0 when cancelled.
    virtual std::int64_t open_correction(std::int64_t /*line_id*/) { return 0; }
    virtual std::optional<AgitationPlan> open_agitation(const AgitationPlan& /*plan*/) {
        return std::nullopt;
    }
    virtual void open_time_manager() {}
    // scenario_id 0: a new scenario. Returns the saved scenario's id, 0 when cancelled.
    virtual std::int64_t open_editor(std::int64_t /*scenario_id*/) { return 0; }
    virtual WizardResult open_wizard() { return {}; }
    virtual ManagerResult open_manager() { return {}; }
    // True when the memo was changed.
    virtual bool open_memo(std::int64_t /*scenario_id*/) { return false; }
    // The administration's confirmation and window; true when the window was
    // opened (and is closed again).
    virtual bool open_admin() { return false; }
    // The bottles on the shelf, the given one selected (0: none); true when
    // a bottle or its history was changed.
    virtual bool open_bottles(std::int64_t /*bottle_id*/) { return false; }
};

// For runs without a GUI: every window is cancelled at once.
struct NoWindows final : Windows {};

} // namespace tempiro
