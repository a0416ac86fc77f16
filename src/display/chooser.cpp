#include "display/chooser.h"

#include <algorithm>

#include "display/display_model.h"
#include "display/display_session.h"
#include "storage/scenario_reads.h"
#include "timer/engine.h"

namespace tempiro {

namespace {

void scroll(DisplaySession& view) {
    view.chooser.first_row = chooser_first_row(view.chooser.highlight, chooser_shown_rows(view));
}

} // namespace

int chooser_first_row(int highlight, int shown_rows) {
    return shown_rows > 0 && highlight >= shown_rows ? highlight - shown_rows + 1 : 0;
}

int chooser_shown_rows(const DisplaySession& view) {
    int count = static_cast<int>(view.timer.scenarios.size());
    int room = std::clamp(view.chooser.visible_rows, 1, kChooserMaxRows);
    return std::min(count, room);
}

void chooser_fit(DisplaySession& view, int height) {
    chooser_fit(view, height, view.scale);
}

void chooser_fit(DisplaySession& view, int height, double layout_scale) {
    view.chooser.visible_rows = chooser_rows_fitting(height, layout_scale);
    scroll(view);
}

void chooser_open(DisplaySession& view) {
    // Loading a scenario would drop a countdown; the S key refuses first,
    // with its message, and this holds for any other caller.
    if (view.timer.counting_down()) return;
    TimerEngine& t = view.timer;
    t.scenarios = read_scenario_list(view.db);
    if (t.scenarios.empty()) return;
    int pos = 0;
    for (size_t i = 0; i < t.scenarios.size(); ++i)
        if (t.scenarios[i].first == t.scenario_id) pos = static_cast<int>(i);
    t.scenario_pos = pos;
    view.chooser.highlight = pos;
    view.chooser.open = true;
    scroll(view);
}

void chooser_move(DisplaySession& view, int delta) {
    if (!view.chooser.open) return;
    int count = static_cast<int>(view.timer.scenarios.size());
    if (count == 0) return;
    view.chooser.highlight = ((view.chooser.highlight + delta) % count + count) % count;
    scroll(view);
}

void chooser_choose(DisplaySession& view) {
    if (!view.chooser.open) return;
    view.chooser.open = false;
    if (!view.timer.scenarios.empty()) select_scenario(view, view.chooser.highlight);
}

void chooser_close(DisplaySession& view) {
    view.chooser.open = false;
}

} // namespace tempiro
