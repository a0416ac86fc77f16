#pragma once
// What the main display shows, as plain data: every text already written,
// every colour already chosen, and the rules that build it headless from the
// timer session. Painted by draw_main_display (ui/paint/display.h), which only
// adds positions and fonts. No cairo, no GTK here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/display_state.h"
#include "display/layout.h"
#include "display/palette.h"

namespace tempiro {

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
    DisplayText mark;  // "pause" for a paused step, "terminé" for a finished one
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
inline constexpr const char* kFinishedMark = "terminé";
inline constexpr const char* kChooserTitle = "Choisir un scénario";
inline constexpr const char* kChooserFooter =
    "Haut/Bas : choisir    Entrée ou S : charger    Échap : annuler";

struct DisplayModel {
    double scale = 1.0;        // the user's or the screen's factor
    double device_ratio = 1.0; // device pixels per logical pixel of the window
    bool blink_on = true;      // the "on" half of the 450 ms blink
    bool night = false;
    Palette colours = kDayPalette;

    KeyLegend legend;        // the key legend's entries and rules
    std::string legend_rule; // the rule in force: a step counts down, or a run is held
    std::string title;       // scenario name or "Aucun scénario actif"
    bool has_steps = false;  // false: the centred notice instead of the panel and list
    std::string notice;      // kNoSteps, or the hint when there is no scenario
    std::string position;    // "2 / 3", empty with fewer than two scenarios
    DisplayText info;        // status message, stock warning or information text
    bool muted = false;      // kMutedNotice on the right of the information line
    bool framed = false;     // night: the panel of a finished step is outlined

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
    std::string widest_countdown = "00:00"; // the longest time of the steps, written
    MemoRoom memo;                          // the room the memo takes while open

    ChooserView chooser;

    friend bool operator==(const DisplayModel&, const DisplayModel&) = default;
};

// S(n): a length at the texts' scale, rounded half up.
inline int scaled_length(double n, double scale) {
    return static_cast<int>(std::floor(n * scale + 0.5));
}

// The window refuses to shrink below this, in logical pixels.
inline constexpr int kMinWindowWidth = 640, kMinWindowHeight = 480;

// The scale of the scenario chooser drawn over a W x H surface: the texts'
// scale, held back so that a large user scale leaves it whole in the window.
inline double layout_scale(int width, int height, double scale, double device_ratio = 1.0) {
    const double cap = (height - 1) / 310.0;
    return std::max(0.05, std::min(text_unit(width, height, scale, device_ratio), cap));
}

// What the layout needs of a model, on a W x H surface (device pixels).
LayoutInput layout_input(const DisplayModel& m, int width, int height);
inline DisplayLayout layout_of(const DisplayModel& m, int width, int height) {
    return layout_display(layout_input(m, width, height));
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
