#pragma once
// How the main display shows the timer: the scenario chooser drawn over it,
// the scale it is drawn at and the night mode. Plain values, owned by the
// program beside the timer's state.
#include <string>
#include <vector>

namespace tempiro {

// The scenario chooser drawn over the main display (key S).
struct ChooserState {
    bool open = false;
    int highlight = 0;    // index in the timer's scenario list
    int first_row = 0;    // first visible row
    int visible_rows = 8; // rows the window has room for, set by chooser_fit
};

// The key legend, from the program's command table: its entries ("S :
// choisir") in groups, each group starting a line of its own and flowing
// onto more lines as the width needs; and the rule the keys follow while a
// step counts down and while a run is held (paused, or part done).
struct KeyLegend {
    std::vector<std::vector<std::string>> groups;
    std::string counting_rule;
    std::string held_rule;
    friend bool operator==(const KeyLegend&, const KeyLegend&) = default;
};

// Where the memo, open over the main window, takes room from the display:
// a strip along the right or the bottom edge, in logical pixels (gap
// included). The display lays itself out in what is left.
struct MemoRoom {
    enum Side { None, Right, Bottom } side = None;
    int size = 0;
    friend bool operator==(const MemoRoom&, const MemoRoom&) = default;
};

struct DisplayState {
    ChooserState chooser;
    // Display scale in force (command line, setting, or the screen's), and
    // the ui_scale setting as read at start.
    double scale = 1.0;
    std::string ui_scale_setting = "auto";
    bool night_mode = false; // red-only display and windows (key R, setting night_mode)
    KeyLegend legend;
    MemoRoom memo; // set while the memo is open over the main window
};

} // namespace tempiro
