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

// The panel of a main window whose drawing area is width x height logical
// pixels at (x, y) on the screen, as the display lays it out.
Rect main_panel_on_screen(int x, int y, int width, int height, double scale, double device_ratio);

} // namespace tempiro
