/*
 * Keeps the state of the scenario list drawn over the display: whether it is open, which row is
 * highlighted and which is drawn first. Opening reads the list afresh into the timer; keys move
 * the highlight, and first_row is worked out again after each move or change of height so that the
 * highlight stays in view. No scenario is loaded until a choice is confirmed.
 */
#include "timer/chooser.h"

#include <algorithm>

#include "app/context.h"
#include "storage/records.h"
#include "timer/engine.h"
#include "timer/keys.h"
#include "ui/paint/display_model.h"

namespace tempiro {

namespace {

void scroll(AppContext& ctx) {
    ctx.chooser.first_row = chooser_first_row(ctx.chooser.highlight, chooser_shown_rows(ctx));
}

} // namespace

// Scrolls just far enough to make the highlight the last row shown: with 5 rows, highlight 7 gives
// first row 3, and highlight 4 gives 0.
int chooser_first_row(int highlight, int shown_rows) {
    return shown_rows > 0 && highlight >= shown_rows ? highlight - shown_rows + 1 : 0;
}

int chooser_shown_rows(const AppContext& ctx) {
    int count = static_cast<int>(ctx.timer.scenarios.size());
    int room = std::clamp(ctx.chooser.visible_rows, 1, kChooserMaxRows);
    return std::min(count, room);
}

void chooser_fit(AppContext& ctx, int height) {
    chooser_fit(ctx, height, ctx.scale);
}

void chooser_fit(AppContext& ctx, int height, double layout_scale) {
    ctx.chooser.visible_rows = chooser_rows_fitting(height, layout_scale);
    scroll(ctx);
}

void chooser_open(AppContext& ctx) {
    // Loading a scenario would drop a countdown; the S key refuses first,
    // with its message, and this holds for any other caller.
    if (ctx.timer.counting_down()) return;
    TimerEngine& t = ctx.timer;
    t.scenarios = read_scenario_list(ctx.db);
    if (t.scenarios.empty()) return;
    // A current scenario that is not in the list leaves the highlight on the first row.
    int pos = 0;
    for (size_t i = 0; i < t.scenarios.size(); ++i)
        if (t.scenarios[i].first == t.scenario_id) pos = static_cast<int>(i);
    t.scenario_pos = pos;
    ctx.chooser.highlight = pos;
    ctx.chooser.open = true;
    scroll(ctx);
}

void chooser_key(AppContext& ctx, Command command) {
    if (!ctx.chooser.open) return;
    int count = static_cast<int>(ctx.timer.scenarios.size());
    switch (command) {
    case CmdUp:
    case CmdDown:
        if (count > 0) {
            int delta = command == CmdUp ? -1 : 1;
            // Adding count again wraps a negative remainder: up from row 0 of 4 gives -1, then 3.
            ctx.chooser.highlight = ((ctx.chooser.highlight + delta) % count + count) % count;
            scroll(ctx);
        }
        break;
    case CmdChooser: // S
    case CmdReset:   // Return
        ctx.chooser.open = false;
        if (count > 0) select_scenario(ctx, ctx.chooser.highlight);
        break;
    case CmdQuit: // Escape
        ctx.chooser.open = false;
        break;
    default:
        break;
    }
}

} // namespace tempiro
