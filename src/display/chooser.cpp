/*
 * Keeps the chooser's state, its highlight, first row and room, in step with the scenario list.
 * Opening reloads the list, moving and resizing scroll it again, and choosing hands the
 * highlighted index to select_scenario.
 */
#include "display/chooser.h"

#include <algorithm>

#include "display/display_model.h"
#include "display/display_state.h"
#include "seams/services.h"
#include "storage/scenario_reads.h"
#include "timer/engine.h"

namespace tempiro {

namespace {

void scroll(const TimerState& t, DisplayState& view) {
    view.chooser.first_row = chooser_first_row(view.chooser.highlight, chooser_shown_rows(t, view));
}

} // namespace

int chooser_first_row(int highlight, int shown_rows) {
    // With 8 rows shown, highlight 9 gives first row 2, so rows 2 to 9 are visible; up to
    // highlight 7 the list stays at 0.
    return shown_rows > 0 && highlight >= shown_rows ? highlight - shown_rows + 1 : 0;
}

int chooser_shown_rows(const TimerState& t, const DisplayState& view) {
    int count = static_cast<int>(t.scenarios.size());
    // At least one row of room, whatever visible_rows holds; an empty list still gives 0.
    int room = std::clamp(view.chooser.visible_rows, 1, kChooserMaxRows);
    return std::min(count, room);
}

void chooser_fit(const TimerState& t, DisplayState& view, int height) {
    chooser_fit(t, view, height, view.scale);
}

void chooser_fit(const TimerState& t, DisplayState& view, int height, double layout_scale) {
    view.chooser.visible_rows = chooser_rows_fitting(height, layout_scale);
    scroll(t, view);
}

void chooser_open(const Services& sv, TimerState& t, DisplayState& view) {
    // Loading a scenario would drop a countdown; the S key refuses first,
    // with its message, and this holds for any other caller.
    if (t.counting_down()) return;
    t.scenarios = read_scenario_list(sv.db);
    if (t.scenarios.empty()) return;
    int pos = 0;
    // A current scenario absent from the fresh list leaves the highlight on the first row.
    for (size_t i = 0; i < t.scenarios.size(); ++i)
        if (t.scenarios[i].first == t.scenario_id) pos = static_cast<int>(i);
    t.scenario_pos = pos;
    view.chooser.highlight = pos;
    view.chooser.open = true;
    scroll(t, view);
}

void chooser_move(const TimerState& t, DisplayState& view, int delta) {
    if (!view.chooser.open) return;
    int count = static_cast<int>(t.scenarios.size());
    if (count == 0) return;
    // The second modulo handles negative remainders: from row 0 of 5, delta -1 gives -1, then 4.
    view.chooser.highlight = ((view.chooser.highlight + delta) % count + count) % count;
    scroll(t, view);
}

void chooser_choose(const Services& sv, TimerState& t, DisplayState& view) {
    if (!view.chooser.open) return;
    // Closed even when the list is empty and nothing can be selected.
    view.chooser.open = false;
    if (!t.scenarios.empty()) select_scenario(sv, t, view.chooser.highlight);
}

void chooser_close(DisplayState& view) {
    view.chooser.open = false;
}

} // namespace tempiro
