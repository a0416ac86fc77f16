#pragma once
// Each developer's correction coefficients, stored in its row of
// developers, and the behaviour of the coefficient panel of the correction
// dialog (the widgets live in ui/).
#include <string>
#include <string_view>

#include "knowledge/correction.h"
#include "knowledge/published_times.h"

namespace tempiro {

class Db;
struct Dialogs;

DeveloperCoefficients default_coefficients();
// The stored values of the developer (name compared as the column's
// collation does: ASCII case ignored); the defaults when it has no row.
DeveloperCoefficients load_coefficients(Db& db, std::string_view developer);
// Writes the eight values and marks the row as changed by the user
// (coeff_user = 1). False when the statement fails or no row has the name.
bool save_coefficients(Db& db, std::string_view developer, const DeveloperCoefficients& k);

// How many published lines each of the developer's coefficients was
// measured on (0: not measured), and the rotary factor of its maker's
// rotary tables for lines whose reference agitates every 30 s.
struct CoefficientCounts {
    std::int64_t temp_lines = 0;
    std::int64_t push_lines = 0;
    std::int64_t pull_lines = 0;
    std::int64_t dilution_lines = 0;
    double rotary_30s = 0; // 0: none
    std::int64_t rotary_30s_lines = 0;
    bool user = false; // coeff_user: the user saved these values
};
CoefficientCounts load_coefficient_counts(Db& db, std::string_view developer);

// The coefficients in use with where each comes from: a value that differs
// from the stored one was typed in the panel; a stored one saved by the user
// is the user's; otherwise it is measured when it rests on lines.
ModelCoefficients model_coefficients(const DeveloperCoefficients& used,
                                     const DeveloperCoefficients& stored,
                                     const CoefficientCounts& counts);
ModelCoefficients load_model_coefficients(Db& db, std::string_view developer);

// The texts and check boxes of the panel, as the user edits them.
struct CoefficientPanel {
    std::string temp_coeff_pct;
    std::string rotary_reduction;
    std::string push_factor;
    std::string pull_factor;
    std::string dilution_exponent;
    bool auto_corr = true;
    bool coeff_validated = false;
    std::string stock_film_pct;
};

// "Coefficients du révélateur « X » (modifiables)"
std::string coefficient_panel_title(std::string_view developer);
CoefficientPanel panel_from_coefficients(const DeveloperCoefficients& k);
// Each entry read with read_number_field and the default of its line, so an
// entry without a number acts as that default.
DeveloperCoefficients coefficients_from_panel(const CoefficientPanel& panel);
// "Par défaut": refills the panel with the defaults; nothing is stored.
void reset_panel_to_defaults(CoefficientPanel& panel);
// "Enregistrer pour ce révélateur": stores what the panel holds, tells the
// user, and on success drops the stock-notice key so that the main display
// computes it again. The panel is never changed.
bool save_panel(Db& db, Dialogs& dialogs, std::string_view developer, const CoefficientPanel& panel,
                StockNoticeCache& notice);

// Labels and tooltips of the panel's controls, in their order.
namespace panel_text {
inline constexpr const char* kTempCoeff = "Temps (%/°C) :";
inline constexpr const char* kRotary = "Rotatif (facteur) :";
inline constexpr const char* kPush = "Push (par stop) :";
inline constexpr const char* kPull = "Pull (par stop) :";
inline constexpr const char* kExponent = "Exposant dilution :";
inline constexpr const char* kSave = "Enregistrer pour ce révélateur";
inline constexpr const char* kDefaults = "Par défaut";
inline constexpr const char* kAuto = "Corrections automatiques";
inline constexpr const char* kValidated = "Coefficients validés par moi";
inline constexpr const char* kStock = "Stock : + % par film :";
inline constexpr const char* kAutoTip = "Décocher : seul le facteur manuel agit";
inline constexpr const char* kValidatedTip = "À cocher quand vous avez éprouvé ces valeurs en "
                                             "pratique (information, sans effet sur le calcul)";
inline constexpr const char* kStockTip =
    "Révélateur stock réutilisé : % de temps en plus par film déjà traité. 0 = non précisé "
    "(avertissement sans proposition de temps)";
} // namespace panel_text

} // namespace tempiro
