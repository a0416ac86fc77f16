#pragma once
// The look of every window besides the main display: a dark theme, and by
// night a dark red one with no green or blue light in it.
namespace tempiro {

// Applies to every window of the program, open or to come.
void apply_window_theme(bool night);

} // namespace tempiro
