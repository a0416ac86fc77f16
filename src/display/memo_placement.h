#pragma once
// Where the memo window goes when it opens over the main window: never on
// the countdown. Screen coordinates, logical pixels.
#include "display/display_model.h"

namespace tempiro {

// Room a window manager may add above a window for its title bar.
inline constexpr int kTitleBarAllowance = 32;

// work_area: the monitor's usable area; main_window: the main window's
// frame; keep_visible: the part of it that must stay in sight (the panel
// with the countdown); w x h: the memo's size. Tries, in order: beside the
// main window (right, then left), below the panel, above it; failing all,
// the place inside the work area that covers the least of the panel.
Rect place_memo(const Rect& work_area, const Rect& main_window, const Rect& keep_visible, int w,
                int h);

// The panel of the display drawn in a drawing area at `area` on the screen
// (logical pixels), laid out from `display` (its scale, ratio, legend and
// steps; its size and memo room are set here).
Rect main_panel_on_screen(const Rect& area, LayoutInput display);

// Where the memo goes, and the room it takes from the display when it has
// to lie over the main window: beside the window or below the panel when
// the screen has room (the display is left as it is); otherwise against the
// right or the bottom edge of the screen, the display laying itself out in
// what the memo leaves, whichever keeps the larger digits.
struct MemoPlan {
    Rect at;       // the memo's top-left corner and size
    MemoRoom room; // for the display while the memo is open
};
MemoPlan plan_memo(const Rect& work_area, const Rect& area, const LayoutInput& display, int w,
                   int h);

} // namespace tempiro
