#pragma once
// The behaviour of the dialog "Corriger le temps de développement": one
// dev-time line (the base line) adapted to the real bath by the correction
// model, with the developer's coefficient panel, and the adoption of the
// proposed time as a line of its own. The GTK window copies its entries,
// lists and boxes into the state, calls these functions and shows the texts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/window_parts.h"
#include "knowledge/coefficients.h"
#include "knowledge/correction.h"
#include "knowledge/dev_time_store.h"
#include "knowledge/proposal_curves.h"
#include "knowledge/published_times.h"

namespace tempiro {

class Db;
struct Dialogs;

// Room for the plot of the proposal beside the conditions.
inline constexpr WindowFrame kCorrectionWindow{"Corriger le temps de développement", 1040, 700};
inline constexpr int kCorrectionPlotWidth = 330;

// The items of "Agitation :": item i gives agitation choice i + 1.
inline constexpr const char* kCorrectionAgitationItems[] = {
    "Manuelle / inversions (référence)",      "Rotative (Jobo, continue)",
    "Manuelle espacée (30 s puis 5 s / min)", "Semi-stand (60 s + 10 s à mi-parcours)",
    "Stand (30 s au début seulement)",
};
// The items of "Poussée / retrait (stops) :" and their stops.
inline constexpr ListItem<int> kCorrectionStopsItems[] = {
    {"-2 (retrait)", -2}, {"-1 (retrait)", -1}, {"0 (normal)", 0},
    {"+1 (poussée)", 1},  {"+2 (poussée)", 2},  {"+3 (poussée)", 3},
};
inline constexpr int kCorrectionNormalStops = 2; // "0 (normal)"

namespace correction_text {
inline constexpr const char* kConditions = "Conditions réelles";
inline constexpr const char* kTemperature = "Température du bain (°C) :";
inline constexpr const char* kDilution = "Dilution :";
inline constexpr const char* kDilutionHint = "ex. Stock, 1+1, 1+25";
inline constexpr const char* kAgitation = "Agitation :";
inline constexpr const char* kPrewash = "Prémouillage >= 5 min (pas de réduction rotative)";
inline constexpr const char* kStops = "Poussée / retrait (stops) :";
inline constexpr const char* kManual = "Facteur manuel :";
inline constexpr const char* kManualHint = "réutilisation du bain, etc.";
inline constexpr const char* kResult = "Résultat";
inline constexpr const char* kAdopt = "Utiliser ce temps (l'ajouter à la table)";
inline constexpr const char* kCancel = "Annuler";
inline constexpr const char* kTools = "Outils";
} // namespace correction_text

struct CorrectionDialogState {
    DevTimeLine base;
    std::vector<DevTimeLine> others; // same film, developer, ISO and temperature
    std::vector<DevTimeLine> family; // every line of the developer, for the model
    LineSources sources;
    DeveloperCoefficients stored; // as loaded: a panel value that differs is the user's
    CoefficientCounts counts;
    // The makers' lines of the developer as the model reads them, built
    // again only when the coefficients in use change.
    std::shared_ptr<const PublishedModel> model;

    // What the window holds.
    std::string temperature; // "Température du bain (°C) :"
    std::string dilution;
    int agitation = 0; // item of "Agitation :"
    bool prewash = false;
    int stops_item = kCorrectionNormalStops; // item of "Poussée / retrait (stops) :"
    std::string manual_factor = "1,00";
    CoefficientPanel panel;

    // What the window shows, recomputed by correction_dialog_update.
    std::string base_text; // "Temps de base : ..."
    LineSource base_source;
    std::string source_text; // "Source : ...", under the base time
    std::string panel_title;
    CorrectionResult result;
    std::string time_text;     // "Temps corrigé : 06:30"
    std::string factors_text;  // "Facteurs : température x1.00  |  ..."
    std::string basis_text;    // what the time rests on, one line each
    std::string warnings_text; // one warning per line
    // Beyond the makers' tables: the reasons, one a line, shown in the
    // warning colour under the time; empty within them.
    std::string outside_text;
    ProposalCurves curves; // the time against temperature and EI, for the plot
};

// "Temps de base : film - developer dilution - ISO - 20 °C : 06:30"
std::string correction_base_text(const DevTimeLine& base);

// "Source : " and the source_label of the base line.
std::string correction_source_text(const LineSource& source, const LineOrigin& origin);

// The dialog opened on a line, computed once; nothing when the line does
// not exist (the dialog does not open).
std::optional<CorrectionDialogState> open_correction_dialog(Db& db, std::int64_t base_line_id);

// The model's input as the window holds it (the model built again when
// the coefficients in use changed).
CorrectionInput read_correction_input(CorrectionDialogState& st);
// The bath temperature entry, nothing when it is no bath (10 to 45 °C).
std::optional<double> correction_bath(const CorrectionDialogState& st);
// A bath temperature entry, here and in the wizard: its °C, nothing when it
// is no bath.
std::optional<double> bath_entry(const std::string& text);
// What the published lines are asked at the conditions of a model input:
// its bath, dilution, stops, rotary agitation and prewash.
BasisConditions basis_conditions_of(const CorrectionInput& in);
inline constexpr const char* kBadBathText =
    "Température du bain invalide : indiquez une valeur entre 10 et 45 °C.";
// Run after every change of an entry (the stock entry aside), a list or a box.
void correction_dialog_update(CorrectionDialogState& st);

// "Par défaut": the panel refilled with the defaults and the result
// recomputed; nothing is stored.
void correction_dialog_defaults(CorrectionDialogState& st);
// "Enregistrer pour ce révélateur".
bool correction_dialog_save_coefficients(Db& db, Dialogs& dialogs, const CorrectionDialogState& st,
                                         StockNoticeCache& notice);

// The agit_dev_default value of an agitation choice ("2;60;60;10;0" ...).
std::string agitation_choice_setting(std::int64_t choice);
// The same, where the reference of the base line's sheet is known: the
// reference choice then stands for the sheet's own agitation.
std::string agitation_choice_setting(std::int64_t choice, const AgitationReference& reference);

// "Hors des tables" and its question before a time beyond the tables is adopted.
inline constexpr const char* kOutsideTitle = "Hors des tables";
std::string outside_question(std::int64_t seconds, const std::string& reasons);

// "Utiliser ce temps (l'ajouter à la table)": the id of the line that holds
// the adopted time, the dialog then closes; 0 when it stays open (the
// failure has been shown, or the user did not want a time beyond the
// tables).
std::int64_t correction_dialog_adopt(Db& db, Dialogs& dialogs, CorrectionDialogState& st);

} // namespace tempiro
