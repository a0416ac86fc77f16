#pragma once
// The colours of the program, by role, once for the day and once for the
// night: the main display paints with them and the stylesheet of every
// other window is written from them. Day: light texts on dark grounds, each
// at least 4.5:1 against the ground it is drawn on. Night: shades of deep
// red on black, no green or blue light at all, each text at least 3:1 and
// each warning at least 4.5:1; what hue tells by day, brightness, marks and
// blinking tell by night. kTextGrounds lists every text on its ground, and
// a test holds each pair to its minimum.
#include <cmath>

namespace tempiro {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Palette {
    // The main display.
    Rgb background, panel, panel_blink, highlight;
    Rgb amber;    // title, status message, notes
    Rgb grey;     // help lines, information line, quiet words
    Rgb white;    // selected-step label, selected row
    Rgb row_text; // other rows
    Rgb orange;   // agitation
    Rgb green;    // running
    Rgb red;      // finished
    Rgb warning;  // the warning line, and every warning or error of the windows
    Rgb paused;   // "EN PAUSE" and the paused row
    // The countdown in each state of the selected step.
    Rgb countdown_ready, countdown_running, countdown_agitating, countdown_finished;
    Rgb frame; // night: the outline of the panel of a finished step
    // The other windows.
    Rgb window;         // their ground
    Rgb window_text;    // their texts
    Rgb field;          // entries, lists and text areas
    Rgb secondary;      // hints, sources, notes beside a value
    Rgb selection;      // the selected row of a list, selected text
    Rgb selection_text; // on it
    Rgb button;         // a button's face (by night; the day theme draws its own)
    Rgb border;         // frames and separators (by night)
    Rgb disabled;       // a control that cannot be used now
    friend bool operator==(const Palette&, const Palette&) = default;
};

// The day palette's colours, known by name to the code that builds the model.
namespace palette {
inline constexpr Rgb background{22, 24, 28};
inline constexpr Rgb panel{34, 37, 43};
inline constexpr Rgb panel_blink{85, 42, 10};
inline constexpr Rgb highlight{46, 50, 58};
inline constexpr Rgb amber{255, 190, 70};
inline constexpr Rgb grey{170, 175, 185};
inline constexpr Rgb white{235, 235, 235};
inline constexpr Rgb row_text{195, 200, 210};
inline constexpr Rgb orange{255, 120, 0};
inline constexpr Rgb green{80, 220, 120};
inline constexpr Rgb red{255, 110, 110};
inline constexpr Rgb warning{255, 120, 110};
inline constexpr Rgb black{0, 0, 0};
// The ground of the other windows is the dark theme's own, held here so
// that the stylesheet keeps it whatever theme the desktop has.
inline constexpr Rgb window{53, 53, 53};
inline constexpr Rgb window_text{238, 238, 236};
inline constexpr Rgb field{45, 45, 45};
inline constexpr Rgb secondary{175, 180, 188};
inline constexpr Rgb selection{21, 83, 158};
inline constexpr Rgb selection_text{255, 255, 255};
} // namespace palette

inline constexpr Palette kDayPalette{
    .background = palette::background,
    .panel = palette::panel,
    .panel_blink = palette::panel_blink,
    .highlight = palette::highlight,
    .amber = palette::amber,
    .grey = palette::grey,
    .white = palette::white,
    .row_text = palette::row_text,
    .orange = palette::orange,
    .green = palette::green,
    .red = palette::red,
    .warning = palette::warning,
    .paused = palette::amber,
    .countdown_ready = palette::white,
    .countdown_running = palette::white,
    .countdown_agitating = palette::orange,
    .countdown_finished = palette::red,
    .frame = palette::red,
    .window = palette::window,
    .window_text = palette::window_text,
    .field = palette::field,
    .secondary = palette::secondary,
    .selection = palette::selection,
    .selection_text = palette::selection_text,
    .button = {60, 60, 60},
    .border = {27, 27, 27},
    .disabled = {145, 145, 145},
};

// Red only. Quiet texts stay at 3:1, the countdown of a step at rest is a
// step below the running one, anything calling for the hand is at full
// scale; the panel pulses during an agitation and a finished step is framed
// and marked.
inline constexpr Palette kNightPalette{
    .background = {6, 0, 0},
    .panel = {22, 0, 0},
    .panel_blink = {90, 0, 0},
    .highlight = {40, 0, 0},
    .amber = {225, 0, 0},
    .grey = {195, 0, 0},
    .white = {235, 0, 0},
    .row_text = {205, 0, 0},
    .orange = {255, 0, 0},
    .green = {255, 0, 0},
    .red = {195, 0, 0},
    .warning = {255, 0, 0},
    .paused = {225, 0, 0},
    .countdown_ready = {200, 0, 0},
    .countdown_running = {255, 0, 0},
    .countdown_agitating = {255, 0, 0},
    .countdown_finished = {195, 0, 0},
    .frame = {255, 0, 0},
    .window = {12, 0, 0},
    .window_text = {205, 0, 0},
    .field = {22, 0, 0},
    .secondary = {190, 0, 0},
    .selection = {80, 0, 0},
    .selection_text = {255, 0, 0},
    .button = {34, 0, 0},
    .border = {60, 0, 0},
    .disabled = {110, 0, 0},
};

inline const Palette& palette_for(bool night) {
    return night ? kNightPalette : kDayPalette;
}

// The contrast ratio of two colours (1 to 21), from their relative
// luminance in sRGB.
inline double relative_luminance(Rgb c) {
    auto lin = [](int v) {
        double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
inline double contrast_ratio(Rgb a, Rgb b) {
    double la = relative_luminance(a), lb = relative_luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// Every text of the program on the ground it is drawn on, and what it must
// reach. A text on the agitation's blinking panel is read by night in the
// other half of the blink, on the plain panel.
enum class TextKind { Text, Warning, OnBlink };
struct TextOnGround {
    const char* what;
    Rgb Palette::*text;
    Rgb Palette::*ground;
    TextKind kind = TextKind::Text;
};
inline double minimum_contrast(TextKind kind, bool night) {
    if (kind == TextKind::Warning) return 4.5;
    if (night) return kind == TextKind::OnBlink ? 1.0 : 3.0;
    return 4.5;
}

inline constexpr TextOnGround kTextGrounds[] = {
    // The header and the list, on the display's ground.
    {"title, status message, correction note", &Palette::amber, &Palette::background},
    {"key legend, information line, position", &Palette::grey, &Palette::background},
    {"stock warning", &Palette::warning, &Palette::background, TextKind::Warning},
    {"muted notice", &Palette::orange, &Palette::background},
    {"step row", &Palette::row_text, &Palette::background},
    {"finished row", &Palette::red, &Palette::background},
    {"running row", &Palette::green, &Palette::background},
    {"agitating row", &Palette::orange, &Palette::background},
    {"paused row", &Palette::paused, &Palette::background},
    // The selected row.
    {"selected row", &Palette::white, &Palette::highlight},
    {"selected finished row", &Palette::red, &Palette::highlight},
    {"selected running row", &Palette::green, &Palette::highlight},
    {"selected agitating row", &Palette::orange, &Palette::highlight},
    {"selected paused row", &Palette::paused, &Palette::highlight},
    {"selected row's time, agit.", &Palette::grey, &Palette::highlight},
    // The panel.
    {"selected step", &Palette::white, &Palette::panel},
    {"EN COURS", &Palette::green, &Palette::panel},
    {"TERMINÉ", &Palette::red, &Palette::panel},
    {"EN PAUSE", &Palette::paused, &Palette::panel},
    {"PRÊT, agitation summary", &Palette::grey, &Palette::panel},
    {"next agitation, other step", &Palette::amber, &Palette::panel},
    {"agitation banner", &Palette::orange, &Palette::panel},
    {"countdown at rest", &Palette::countdown_ready, &Palette::panel},
    {"countdown running", &Palette::countdown_running, &Palette::panel},
    {"countdown finished", &Palette::countdown_finished, &Palette::panel},
    {"selected step, agitating", &Palette::white, &Palette::panel_blink, TextKind::OnBlink},
    {"agitation banner, blinking", &Palette::orange, &Palette::panel_blink, TextKind::OnBlink},
    {"countdown agitating", &Palette::countdown_agitating, &Palette::panel_blink,
     TextKind::OnBlink},
    {"agitation summary, agitating", &Palette::grey, &Palette::panel_blink, TextKind::OnBlink},
    // The scenario chooser.
    {"chooser title", &Palette::amber, &Palette::panel},
    {"chooser row", &Palette::row_text, &Palette::panel},
    {"chooser highlighted row", &Palette::white, &Palette::highlight},
    {"chooser footer", &Palette::grey, &Palette::panel},
    // The other windows.
    {"window text", &Palette::window_text, &Palette::window},
    {"entry and list text", &Palette::window_text, &Palette::field},
    {"secondary text", &Palette::secondary, &Palette::window},
    {"secondary text in a list", &Palette::secondary, &Palette::field},
    {"warning, error, ATTENTION", &Palette::warning, &Palette::window, TextKind::Warning},
    {"warning in a list", &Palette::warning, &Palette::field, TextKind::Warning},
    {"selected row of a list", &Palette::selection_text, &Palette::selection},
};

} // namespace tempiro
