#pragma once
// Where everything of the main display goes on a W x H surface, headless:
// the texts scale with the window and never go below 12 px; the countdown
// takes the largest size that fits beside what must stay in sight (the
// header, the step's name and state, the next agitation, a few rows of the
// list, the memo when it is open). The fonts are Arial (or its metric twin
// Liberation Sans), whose advance widths are known, so the layout needs no
// text engine; the painter still cuts any text too wide for its place.
#include <string>
#include <string_view>
#include <vector>

#include "display/display_state.h"

namespace tempiro {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Arial's advance widths, in 1/1000 of the font size, summed over a UTF-8
// text; characters outside its Latin table count as wide as an "m".
int arial_width_milli(std::string_view utf8, bool bold);
int arial_text_width(std::string_view utf8, int font_px, bool bold);

// Bold digits: their ink stands 0.710 of the font size tall, from 0.207
// below the top of the line; a line is 1.118 of it.
inline constexpr double kDigitInkHeight = 0.710, kDigitInkTop = 0.207, kLineHeight = 1.118;

// The smallest text, in pixels of the screen.
inline constexpr int kMinTextPx = 12;
// Rows of the step list kept in sight beside the countdown (fewer when the
// scenario has fewer steps); the countdown takes the rest.
inline constexpr int kRowsKept = 6;

struct LayoutInput {
    int width = 0, height = 0; // the surface, device pixels
    double scale = 1.0;        // the user's or the screen's factor
    double device_ratio = 1.0; // device pixels per logical pixel
    KeyLegend legend;          // entries and rules (only their widths count)
    bool has_steps = true;
    int steps = 0;
    // The widest countdown the scenario can show ("06:30", "01:05:30"): the
    // digits keep their size from one second to the next.
    std::string widest_countdown = "00:00";
    MemoRoom memo;
};

struct LegendLine {
    std::string text; // its entries, spaced
    int y = 0;
};

struct DisplayLayout {
    double unit = 1.0; // the texts' scale: 1 for 900 x 680 at scale 1
    int title_px = 16, text_px = kMinTextPx, countdown_px = 72;
    int line = 14, title_line = 18; // heights of a text line and of a title line
    Rect area;                      // what the memo leaves of the surface
    int margin = 30;                // left and right, header and list
    int title_y = 0, position_y = 0;
    std::vector<LegendLine> legend;
    int rule_y = 0; // the legend's rule in force
    int info_y = 0;
    Rect panel;
    int label_y = 0;  // "Étape sélectionnée : …"
    int state_y = 0;  // the state word and the next agitation
    int banner_y = 0; // the agitation banner, in the title font
    Rect countdown;   // the digits' ink is centred in it
    int summary_y = 0;
    int list_title_y = 0;
    int first_row = 0, row_height = 30;
    int rows = 0;    // rows that fit
    Rect notice;     // without steps: where the notice is centred
    int inset = 20;  // texts inside the panel, from its edge
    int row_x = 48;  // the row's number and label
    int time_x = 0;  // the row's time
    int agit_x = 0;  // "agit."
    int mark_w = 70; // "pause", "terminé"
};

DisplayLayout layout_display(const LayoutInput& in);

// The texts' scale alone (the chooser and the memo placement use it).
double text_unit(int width, int height, double scale, double device_ratio = 1.0);

} // namespace tempiro
