#pragma once
// The behaviour of the window "Outils": five darkroom calculators, each a
// small state of entry texts and list choices with its result text, and the
// session correction of the selected step when the window was opened from
// the main window. Nothing here is stored in the database.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/window_parts.h"

namespace tempiro {

class Db;
struct TimerState;

inline constexpr WindowFrame kToolsWindow{"Outils", 640, 470};

// The list items of the calculators.
inline constexpr const char* kDilutionKnownItems[] = {
    "le volume de stock (ml)",
    "le volume d'eau (ml)",
    "le volume final (ml)",
};
// ml in one US, one UK fluid ounce.
inline constexpr ListItem<double> kOunceItems[] = {{"once US", 29.5735295625},
                                                   {"once UK", 28.4130625}};
// 135-36 films per unit.
inline constexpr ListItem<double> kFilmFormatItems[] = {
    {"film 135-36", 1.0},     {"film 135-24", 2.0 / 3.0}, {"film 120", 1.0},
    {"feuille 4x5 in", 0.25}, {"feuille 8x10 in", 1.0},
};
// -3 to +3 stops, in list order.
inline constexpr ListItem<int> kToolsStopsItems[] = {
    {"-3 (retrait)", -3}, {"-2 (retrait)", -2}, {"-1 (retrait)", -1}, {"0 (normal)", 0},
    {"+1 (poussée)", 1},  {"+2 (poussée)", 2},  {"+3 (poussée)", 3},
};
inline constexpr int kToolsNormalStops = 3; // "0 (normal)"
inline constexpr const char* kDefaultDeveloperItem = "(valeurs par défaut)";

namespace tools_text {
inline constexpr const char* kClose = "Fermer";
inline constexpr const char* kDilutionTab = "Dilution";
inline constexpr const char* kRatio = "Dilution 1 +";
inline constexpr const char* kRatioHint = "(nombre de parts d'eau pour 1 part de stock)";
inline constexpr const char* kKnown = "Je connais :";
inline constexpr const char* kDilutionHint = "Saisissez le rapport (ex. 3 pour 1+3) et un volume.";
inline constexpr const char* kConversionsTab = "Conversions";
inline constexpr const char* kMl = "Millilitres (ml) :";
inline constexpr const char* kOz = "fl oz :";
inline constexpr const char* kCelsius = "Celsius (°C) :";
inline constexpr const char* kFahrenheit = "°F :";
inline constexpr const char* kConversionsNote =
    "1 once US = 29,57 ml ; 1 once UK = 28,41 ml. Tapez dans l'un des deux champs, l'autre se "
    "met à jour.";
inline constexpr const char* kCapacityTab = "Capacité";
inline constexpr const char* kLitres = "Volume de fixateur (litres) :";
inline constexpr const char* kPerLitre = "Capacité par litre (éq. 135-36) :";
inline constexpr const char* kPerLitreHint = "à lire sur la fiche de VOTRE fixateur";
inline constexpr const char* kFormat = "Format des films :";
inline constexpr const char* kUsed = "Déjà passés dans le bain :";
inline constexpr const char* kNow = "À développer maintenant :";
inline constexpr const char* kCapacityHint =
    "Saisissez le volume de fixateur (en litres) et sa capacité par litre.";
inline constexpr const char* kPushPullTab = "Push / Pull";
inline constexpr const char* kDeveloper = "Révélateur :";
inline constexpr const char* kStops = "Poussée / retrait :";
inline constexpr const char* kBase = "Temps de base :";
inline constexpr const char* kBaseHint = "facultatif (ex. 6:30 ; un nombre seul = minutes)";
inline constexpr const char* kCorrectionTab = "Correction";
inline constexpr const char* kStart = "Temps de départ :";
inline constexpr const char* kNoStep = "(saisissez le temps à corriger)";
inline constexpr const char* kRefTemp = "Température de réf. (°C) :";
inline constexpr const char* kRealTemp = "réelle :";
inline constexpr const char* kPct = "% par °C :";
inline constexpr const char* kFactor = "Facteur (multiplier) :";
inline constexpr const char* kAdjust = "Ajuster :";
inline constexpr const char* kAdjustHint = "%  (ex. -10 = 10 % de moins)";
inline constexpr const char* kAdd = "Ajouter / retirer :";
inline constexpr const char* kAddHint = "ex. +30 ou -0:45 (secondes, ou mm:ss)";
inline constexpr const char* kStartHint =
    "Saisissez le temps de départ (ex. 6:30 ; un nombre seul est compté en minutes).";
inline constexpr const char* kCopy = "Copier le résultat";
inline constexpr const char* kApply = "Appliquer à l'étape sélectionnée (cette session)";
} // namespace tools_text

struct DilutionTab {
    std::string ratio = "3";
    int known = 0; // item of "Je connais :"
    std::string volume = "100";
    std::string result;
};

struct ConversionsTab {
    std::string ml = "100";
    std::string oz;
    int ounce = 0; // item of the ounce list
    std::string celsius = "20";
    std::string fahrenheit;
};

struct CapacityTab {
    std::string litres = "1";
    std::string per_litre = "24";
    int format = 0; // item of "Format des films :"
    std::string used = "0";
    std::string now = "1";
    std::string result;
};

struct PushPullTab {
    std::vector<std::string> developers; // the items after "(valeurs par défaut)"
    int developer = 0;                   // item of "Révélateur :", 0 the defaults
    int stops_item = 4;                  // "+1 (poussée)"
    std::string base;
    std::string result;
};

struct CorrectionTab {
    std::string start;
    std::string step_label; // beside the start entry
    std::string ref_temp;
    std::string real_temp;
    std::string pct;
    int stops_item = kToolsNormalStops;
    std::string factor = "1,00";
    std::string adjust = "0";
    std::string add = "0";
    std::string developer; // whose coefficients apply; empty: the defaults
    bool may_apply = false;

    // Results of the last computation.
    std::int64_t result_sec = 0;
    double remembered_temp = 0; // the real temperature, 0 when none was read
    std::string result;
    bool copy_enabled = false;
    bool apply_enabled = false;
};

struct ToolsState {
    DilutionTab dilution;
    ConversionsTab conversions;
    CapacityTab capacity;
    PushPullTab push_pull;
    CorrectionTab correction;
};

// The window as it opens, every calculator computed once. from_main: opened
// from the main window, where the correction may go to the timer's selected
// step.
ToolsState open_tools_state(Db& db, const TimerState& timer, bool from_main);

void dilution_update(DilutionTab& tab);

// A text change of one conversion entry; only the entry that has the focus
// writes the other, so that the update it writes does not come back. True
// when the other entry's text was written.
bool conversions_ml_changed(ConversionsTab& tab, bool focused);
bool conversions_oz_changed(ConversionsTab& tab, bool focused);
bool conversions_celsius_changed(ConversionsTab& tab, bool focused);
bool conversions_fahrenheit_changed(ConversionsTab& tab, bool focused);
// The ounce list: the ounces from the millilitres, whatever the focus.
void conversions_ounce_changed(ConversionsTab& tab);

void capacity_update(CapacityTab& tab);
void push_pull_update(Db& db, PushPullTab& tab);
void correction_tab_update(Db& db, CorrectionTab& tab);

// "Copier le résultat": the text for the clipboard, nothing without a result.
std::optional<std::string> correction_copy_text(const CorrectionTab& tab);
// The running timer's session correction of the step at index: false when
// the timer refuses it (a step counting down, no such step).
using SessionCorrection = std::function<bool(int index, int seconds, double temperature)>;
// "Appliquer à l'étape sélectionnée (cette session)": true when the timer's
// selected step took the corrected time through correct; the window then
// closes and tell puts the news on the main window. A refusal leaves the
// window open and the step unchanged.
bool correction_apply(const TimerState& timer, const CorrectionTab& tab,
                      const SessionCorrection& correct,
                      const std::function<void(const std::string&)>& tell);

} // namespace tempiro
