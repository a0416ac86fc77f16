#pragma once
// What the main display shows, as plain data: every text already written,
// every colour already chosen. Built headless from the timer state
// (timer/display_model.h) and painted by draw_main_display (display.h), which
// only adds positions and fonts. No cairo, no GTK here.
#include <cmath>
#include <string>
#include <vector>

namespace tempiro {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The palette of the display; a darkroom needs it dim and fixed.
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

// One text and its colour. An empty text is not drawn at all.
struct DisplayText {
    std::string text;
    Rgb colour = palette::grey;
    bool shown() const { return !text.empty(); }

    friend bool operator==(const DisplayText&, const DisplayText&) = default;
};

// One line of the step list.
struct DisplayRow {
    DisplayText label; // "01. Révélateur"
    DisplayText time;  // "06:30"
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
inline constexpr const char* kHelpLine1 =
    "Haut/Bas : étape   Gauche/Droite scénario   Espace : démarrer/arrêter   Entrée : "
    "réinit.   M : muet   Échap : quitter";
inline constexpr const char* kHelpLine2 =
    "S : choisir   G : gérer   N : nouveau   W : assistant   I : mémo   T : outils   A : admin";
inline constexpr const char* kNoSteps = "Aucune étape pour ce développement";
inline constexpr const char* kStepListTitle = "Liste des étapes";
inline constexpr const char* kMutedNotice = "Mélodie d'agitation coupée (M)";
inline constexpr const char* kAgitMark = "agit.";
inline constexpr const char* kChooserTitle = "Choisir un développement";
inline constexpr const char* kChooserFooter =
    "Haut/Bas : choisir    Entrée ou S : charger    Échap : annuler";

struct DisplayModel {
    double scale = 1.0;   // lengths S(n) and font sizes F(n) follow it
    bool blink_on = true; // the "on" half of the 450 ms blink

    std::string title;      // scenario name or "Aucun scénario actif"
    bool has_steps = false; // false: only the title and kNoSteps (and the chooser)
    std::string position;   // "2 / 3", empty with fewer than two scenarios
    DisplayText info;       // status message, stock warning or information text
    bool muted = false;     // kMutedNotice on the right of the information line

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

} // namespace tempiro
