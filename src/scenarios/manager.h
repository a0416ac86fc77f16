#pragma once
// The behaviour of "Gestion des scénarios": every scenario, active ones
// first, and what its buttons do to the selected one. The GTK window shows
// the rows and the information text and calls these functions.
#include <cstdint>
#include <string>
#include <vector>

#include "base/window_parts.h"
#include "domain/records.h"
#include "seams/windows.h"

namespace tempiro {

class Db;
struct Dialogs;
struct ScenarioDeps;

inline constexpr WindowFrame kManagerWindow{"Gestion des scénarios", 860, 560};

// The five cells of a row: "Scénario", "État", "Nature", "Durée", "Films".
struct ManagerRow {
    std::string name, state, nature, duration, films;
    bool operator==(const ManagerRow&) const = default;
};
ManagerRow manager_row(const ScenarioRecord& rec);

struct ManagerState {
    std::vector<ScenarioRecord> scenarios; // in list order
    int selected = -1;
    std::string info;
    bool buttons_enabled = false; // "Charger" to "Mémo..."
    std::string toggle_label = "Mettre de côté";
    bool changed = false;
    std::int64_t load_id = 0; // set by "Charger" when it closes the window
};

// select_id: the scenario selected first (the timer's, where the user most
// likely wants to start).
ManagerState open_manager_state(Db& db, std::int64_t select_id);
// Reads the list again and selects the scenario (or the row at the same
// index, clamped), then refreshes the information text and buttons.
void manager_refill(Db& db, ManagerState& st, std::int64_t select_id);
void manager_select(Db& db, ManagerState& st, int row);
std::int64_t manager_selected_id(const ManagerState& st);

// "Charger" (and a double-click): true when the window closes, load_id set.
bool manager_load(Db& db, Dialogs& dialogs, ManagerState& st);
void manager_modify(Db& db, Windows& windows, ManagerState& st);
void manager_duplicate(Db& db, Dialogs& dialogs, ManagerState& st);
void manager_delete(const ScenarioDeps& deps, ManagerState& st);
// "Mettre de côté" / "Réactiver".
void manager_toggle_active(Db& db, Dialogs& dialogs, ManagerState& st);
void manager_memo(Db& db, Windows& windows, ManagerState& st);
void manager_tools(Windows& windows);

// What the window returns when it closes.
ManagerResult manager_result(const ManagerState& st);

} // namespace tempiro
