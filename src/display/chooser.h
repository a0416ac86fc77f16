#pragma once
// The scenario chooser drawn over the main display (key S).
namespace tempiro {

struct Services;
struct TimerState;
struct DisplayState;

// Opens the chooser with its highlight on the current scenario.
void chooser_open(const Services& sv, TimerState& t, DisplayState& view);
// While it is open: the highlight moves by delta rows (wrapping round), the
// highlighted scenario is chosen and loaded, or the chooser closes unchanged.
void chooser_move(const TimerState& t, DisplayState& view, int delta);
void chooser_choose(const Services& sv, TimerState& t, DisplayState& view);
void chooser_close(DisplayState& view);

// The window tells the chooser how high its drawing area is (device pixels,
// at view.scale), on every resize or simply before each draw: the chooser
// keeps at most eight rows, fewer when they would not fit.
void chooser_fit(const TimerState& t, DisplayState& view, int height);
// The same at the layout scale the display is drawn at (layout_scale).
void chooser_fit(const TimerState& t, DisplayState& view, int height, double layout_scale);
// Rows shown now: the scenarios, at most the rows that fit.
int chooser_shown_rows(const TimerState& t, const DisplayState& view);
// The list scrolls so that a highlight beyond the first page is the last row.
int chooser_first_row(int highlight, int shown_rows);

} // namespace tempiro
