#pragma once
// What the main display shows, as plain data: every text already written,
// every colour already chosen, and the rules that build it headless from the
// timer session. Painted by draw_main_display (ui/paint/display.h), which only
// adds positions and fonts. No cairo, no GTK here.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tempiro {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colours of the display, by role. Day: dim and fixed. Night: shades of
// deep red on black, no green or blue light at all; what hue tells by day,
// brightness and blinking tell by night.
struct Palette {
    Rgb background, panel, panel_blink, highlight;
    Rgb amber;    // title, status message, notes
    Rgb grey;     // help lines, information line, quiet words
    Rgb white;    // selected-step label, selected row
    Rgb row_text; // other rows
    Rgb orange;   // agitation
    Rgb green;    // running
    Rgb red;      // finished
    Rgb warning;  // the warning line
    Rgb paused;   // "EN PAUSE" and the paused row
    // The countdown in each state of the selected step.
    Rgb countdown_ready, countdown_running, countdown_agitating, countdown_finished;
    Rgb frame; // night: the outline of the panel of a finished step
    friend bool operator==(const Palette&, const Palette&) = default;
};

// The day palette, also known by name to the code that builds the model.
namespace palette {
inline constexpr Rgb background{22, 24, 28};
inline constexpr Rgb panel{34, 37, 43};
inline constexpr Rgb panel_blink{85, 42, 10};
inline constexpr Rgb highlight{60, 65, 75};
inline constexpr Rgb amber{255, 190, 70};
inline constexpr Rgb grey{150, 155, 165};
inline constexpr Rgb white{235, 235, 235};
inline constexpr Rgb row_text{190, 195, 205};
inline constexpr Rgb orange{255, 120, 0};
inline constexpr Rgb green{80, 220, 120};
inline constexpr Rgb red{240, 80, 80};
inline constexpr Rgb black{0, 0, 0};
} // namespace palette

inline constexpr Palette kDayPalette{
    palette::background, palette::panel, palette::panel_blink, palette::highlight, palette::amber,
    palette::grey,       palette::white, palette::row_text,    palette::orange,    palette::green,
    palette::red,        palette::red,   palette::amber,       palette::white,     palette::white,
    palette::orange,     palette::red,   palette::red};

// Red only. The steps of brightness are far apart so that each role reads
// at a glance: quiet texts at about 40 %, the countdown of a step at rest at
// 60 %, anything running or calling for the hand at full scale; the panel
// pulses during an agitation and a finished step is framed.
inline constexpr Palette kNightPalette{/*background*/ {10, 0, 0},
                                       /*panel*/ {24, 0, 0},
                                       /*panel_blink*/ {120, 0, 0},
                                       /*highlight*/ {52, 0, 0},
                                       /*amber*/ {190, 0, 0},
                                       /*grey*/ {105, 0, 0},
                                       /*white*/ {215, 0, 0},
                                       /*row_text*/ {140, 0, 0},
                                       /*orange*/ {255, 0, 0},
                                       /*green*/ {255, 0, 0},
                                       /*red*/ {90, 0, 0},
                                       /*warning*/ {255, 0, 0},
                                       /*paused*/ {190, 0, 0},
                                       /*countdown_ready*/ {150, 0, 0},
                                       /*countdown_running*/ {255, 0, 0},
                                       /*countdown_agitating*/ {255, 0, 0},
                                       /*countdown_finished*/ {90, 0, 0},
                                       /*frame*/ {255, 0, 0}};

inline const Palette& palette_for(bool night) {
    return night ? kNightPalette : kDayPalette;
}

// One text and its colour. An empty text is not drawn at all.
struct DisplayText {
    std::string text;
    Rgb colour = palette::grey;
    bool underline = false; // a bar under the text: the night warning line
    bool shown() const { return !text.empty(); }

    friend bool operator==(const DisplayText&, const DisplayText&) = default;
};

// One line of the step list.
struct DisplayRow {
    DisplayText label; // "01. Révélateur"
    DisplayText time;  // "06:30"
    DisplayText mark;  // "pause" for a paused step
    bool selected = false;
    bool agitated = false; // the step has an agitation plan: "agit." is shown

    friend bool operator==(const DisplayRow&, const DisplayRow&) = default;
};

// The scenario chooser drawn over the display, already scrolled.
struct ChooserView {
    bool open = false;             // open and with at least one scenario
    std::vector<std::string> rows; // the visible names, "   (actif)" appended for the current one
    int highlight_row = -1;        // index into rows

    friend bool operator==(const ChooserView&, const ChooserView&) = default;
};

// Fixed texts of the display.
inline constexpr const char* kNoSteps = "Aucune étape pour ce scénario";
inline constexpr const char* kNoScenarioHint = "G pour gérer les scénarios, N pour en créer un.";
inline constexpr const char* kStepListTitle = "Liste des étapes";
inline constexpr const char* kMutedNotice = "Mélodie d'agitation coupée (M)";
inline constexpr const char* kAgitMark = "agit.";
inline constexpr const char* kPausedMark = "pause";
inline constexpr const char* kChooserTitle = "Choisir un scénario";
inline constexpr const char* kChooserFooter =
    "Haut/Bas : choisir    Entrée ou S : charger    Échap : annuler";

struct DisplayModel {
    double scale = 1.0;        // the user's or the screen's factor
    double device_ratio = 1.0; // device pixels per logical pixel of the window
    bool blink_on = true;      // the "on" half of the 450 ms blink
    bool night = false;
    Palette colours = kDayPalette;

    std::array<std::string, 2> legend; // the key legend's two lines
    std::string title;                 // scenario name or "Aucun scénario actif"
    bool has_steps = false;            // false: the centred notice instead of the panel and list
    std::string notice;                // kNoSteps, or the hint when there is no scenario
    std::string position;              // "2 / 3", empty with fewer than two scenarios
    DisplayText info;                  // status message, stock warning or information text
    bool muted = false;                // kMutedNotice on the right of the information line
    bool framed = false;               // night: the panel of a finished step is outlined

    Rgb panel = palette::panel;
    std::string selected_label; // "Étape sélectionnée : …"
    // Either the agitation banner (titles font) or the state word (text font).
    DisplayText agitation_banner;
    DisplayText state_word;
    DisplayText next_agitation; // "Prochaine agitation dans 00:50"
    DisplayText countdown;
    DisplayText agitation_summary; // "Agitation : …"
    DisplayText other_step;        // "Autre étape en cours : …"
    DisplayText correction_note;   // "Temps corrigé pour cette session (origine : …)"

    // Every step; the painter stops at the first one that does not fit.
    std::vector<DisplayRow> rows;

    ChooserView chooser;

    friend bool operator==(const DisplayModel&, const DisplayModel&) = default;
};

// S(n): a logical length in device pixels, rounded half up.
inline int scaled_length(double n, double scale) {
    return static_cast<int>(std::floor(n * scale + 0.5));
}
// F(n): a font size in device pixels, never below 6.
inline int font_size(double n, double scale) {
    int f = static_cast<int>(std::floor(n * scale + 0.5));
    return f < 6 ? 6 : f;
}

// The layout is drawn for a 900 x 680 window and follows the window: twice
// the size, twice the text, times the user's or the screen's scale. A scale
// too large for the window is held back so that the title, the help, the
// information line and the whole panel still fit in its height; the step
// list is what gives way.
inline constexpr int kDesignWidth = 900, kDesignHeight = 680;
// The window refuses to shrink below this, in logical pixels.
inline constexpr int kMinWindowWidth = 640, kMinWindowHeight = 480;
// The panel ends at 300; the margin under it keeps it off the edge.
inline constexpr double kPanelBottom = 300, kBottomMargin = 10;
inline double layout_scale(int width, int height, double scale, double device_ratio = 1.0) {
    if (width <= 0 || height <= 0) return 1.0;
    double d = device_ratio > 0 ? device_ratio : 1.0;
    double s = scale > 0 ? scale : 1.0;
    double fit = std::min(width / (kDesignWidth * d), height / (kDesignHeight * d));
    double l = s * fit;
    // Font sizes are rounded: keep a pixel of slack under the cap.
    double cap = (height - 1) / (kPanelBottom + kBottomMargin);
    return std::max(0.05, std::min(l, cap));
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The step panel and the box the countdown is centred in, for a W x H
// surface at layout scale l.
inline Rect panel_box(int width, double l) {
    return {scaled_length(30, l), scaled_length(100, l), width - scaled_length(60, l),
            scaled_length(200, l)};
}
inline Rect countdown_box(int width, double l) {
    return {scaled_length(30, l), scaled_length(150, l), width - scaled_length(60, l),
            scaled_length(145, l)};
}

// Where the chooser sits on a W x H surface with `rows` visible rows.
struct ChooserBox {
    int x = 0, y = 0, w = 0, h = 0;
    int row_height = 0;
};
inline ChooserBox chooser_box(int width, int height, double scale, int rows) {
    ChooserBox b;
    b.row_height = scaled_length(38, scale);
    b.w = width - scaled_length(80, scale);
    if (b.w > scaled_length(640, scale)) b.w = scaled_length(640, scale);
    if (b.w < scaled_length(320, scale)) b.w = scaled_length(320, scale);
    // Never wider than the surface, frame included.
    int widest = width - 2 * scaled_length(4, scale);
    if (b.w > widest) b.w = widest;
    b.h = scaled_length(70, scale) + rows * b.row_height + scaled_length(50, scale);
    b.x = (width - b.w) / 2;
    b.y = (height - b.h) / 2;
    if (b.y < scaled_length(10, scale)) b.y = scaled_length(10, scale);
    return b;
}

// The chooser shows at most eight rows, fewer when the surface is too low to
// hold them with a margin of S(10) above and below; never fewer than one.
inline constexpr int kChooserMaxRows = 8;
inline int chooser_rows_fitting(int height, double scale) {
    int room =
        height - 2 * scaled_length(10, scale) - scaled_length(70, scale) - scaled_length(50, scale);
    int row = scaled_length(38, scale);
    int n = row > 0 ? room / row : kChooserMaxRows;
    if (n > kChooserMaxRows) n = kChooserMaxRows;
    return n < 1 ? 1 : n;
}

// ---- Building the model from the session

struct TimerState;
struct DisplayState;

// Everything that blinks follows the tick: 450 ms on, 450 ms off.
inline constexpr std::int64_t kBlinkMs = 450;
inline bool blink_phase_on(std::int64_t tick) {
    std::int64_t q = tick / kBlinkMs;
    if (tick < 0 && tick % kBlinkMs != 0) --q; // floor, should a tick ever be negative
    return q % 2 == 0;
}

// The line about the current scenario: memo times and films, or the process
// temperature; also shown once at start-up.
std::string information_text(const TimerState& timer);

// One line for the windows that may open during a countdown (the memo): the
// running step, its time left and its agitation; empty when nothing runs.
std::string countdown_line(const TimerState& t);

// stock_notice: what the baths of the selected scenario say (possibly
// empty), shown when no status message is visible: in the warning colour
// when it is a warning (a bath spent, past its shelf life...), otherwise as
// a note (the basis of a developer's time).
DisplayModel build_display_model(const TimerState& t, const DisplayState& view,
                                 std::int64_t now_tick, std::string_view stock_notice = {},
                                 bool notice_is_warning = true);

// The user's scale from the "scale=" argument when given (even empty), else
// the ui_scale setting: a factor from 0.5 to 6.0 ("." or ","), or 0 for
// automatic; a text that is not a number as a whole is automatic.
double read_user_scale(const std::optional<std::string>& arg, const std::string& setting);
// The user's scale when set, else the screen's device-pixel ratio rounded to
// a quarter and kept within 1 to 4.
double effective_display_scale(double user_scale, double device_scale);
double resolve_display_scale(const std::optional<std::string>& arg, const std::string& setting,
                             double device_scale);
// Puts an effective scale in force; true when it changed (by more than 0.01),
// so that the caller lays out again.
bool apply_display_scale(DisplayState& view, double effective);

} // namespace tempiro
