#pragma once
// How the main display shows the timer: the scenario chooser drawn over it,
// the scale it is drawn at and the night mode. Plain values, owned by the
// program beside the timer's state.
#include <array>
#include <string>

namespace tempiro {

// The scenario chooser drawn over the main display (key S).
struct ChooserState {
    bool open = false;
    int highlight = 0;    // index in the timer's scenario list
    int first_row = 0;    // first visible row
    int visible_rows = 8; // rows the window has room for, set by chooser_fit
};

struct DisplayState {
    ChooserState chooser;
    // Display scale in force (command line, setting, or the screen's), and
    // the ui_scale setting as read at start.
    double scale = 1.0;
    std::string ui_scale_setting = "auto";
    bool night_mode = false; // red-only display and windows (key R, setting night_mode)
    // The key legend's two lines, from the program's command table.
    std::array<std::string, 2> legend;
};

} // namespace tempiro
