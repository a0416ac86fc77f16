#pragma once
// The behaviour of the new-scenario wizard: five short pages that build a
// scenario from a published dev-time line corrected to the real bath (or
// from a sequence alone, for a process). When the conditions differ from
// the published line, the corrected time is stored as a dev-time line of
// its own, or one stored earlier is reused. The GTK window shows one page
// at a time and calls these functions.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/window_parts.h"
#include "domain/records.h"
#include "knowledge/correction.h"
#include "knowledge/dev_time_store.h"
#include "knowledge/proposal_curves.h"
#include "knowledge/published_times.h"
#include "seams/windows.h"

namespace tempiro {

class Db;
struct Dialogs;
struct ScenarioDeps;

// The conditions page holds the plot of the proposal.
inline constexpr WindowFrame kWizardWindow{"Nouveau scénario : assistant", 660, 650};
inline constexpr int kWizardPageHeight = 480;
inline constexpr int kWizardPlotHeight = 160;
inline constexpr int kWizardPages = 5;

// The "Agitation :" choice: entry i is preset i + 1; the second is rotary.
// A line whose sheet prints its own agitation puts that one first, chosen.
inline constexpr const char* kWizardAgitationTexts[] = {
    "À la main : 1 min au début puis 10 s par minute",
    "Rotative (Jobo, continue)",
    "À la main, espacée : 30 s puis 5 s par minute",
    "Semi-stand : 60 s + 10 s à mi-parcours",
    "Stand : 30 s au début seulement",
};
// "Comme la fiche (Kodak : ...)": the first entry for such a line.
std::string wizard_reference_text(const AgitationReference& reference);
// The "Poussée / retrait :" choice and its stops.
inline constexpr ListItem<int> kWizardPushItems[] = {
    {"Normal (pas de poussée)", 0}, {"Poussé de 1 stop (+1)", 1},  {"Poussé de 2 stops (+2)", 2},
    {"Poussé de 3 stops (+3)", 3},  {"Retiré de 1 stop (-1)", -1}, {"Retiré de 2 stops (-2)", -2},
};
inline constexpr const char* kWizardNoSequenceItem = "(aucune suite)";

struct WizardState {
    int page = 0;
    bool process_option = false; // page 0: "Un procédé complet ..." selected
    bool process = false;        // set when leaving page 0
    bool new_expert = false;     // page 0 checkbox

    // Page 1.
    bool has_lines = false; // some developer has a published time
    LineChooser lines;      // the developer, the film filter and the dev-time list
    DevTimeLine base;
    bool has_base = false;
    std::vector<DevTimeLine> others; // the other lines of the base line
    std::vector<DevTimeLine> family; // every line of the developer, for the model
    LineSources sources;

    // Page 2.
    std::string temperature;
    std::string dilution;
    // The agitation choice: its entries (preset index, text), and the
    // position chosen, -1 for none.
    ScenarioList agitations;
    int agitation = 0;
    int push = 0;              // position in kWizardPushItems
    std::string proposal_time; // in bold
    std::string proposal_factors;
    std::string proposal_basis;                  // what the proposed time rests on
    std::string proposal_warnings;               // in dark red
    std::string proposal_outside;                // beyond the tables: why, in the warning colour
    bool proposal_refused = false;               // not a development time at all
    ProposalCurves curves;                       // the plot of the proposal
    std::shared_ptr<const PublishedModel> model; // the developer's makers' lines

    // Page 3.
    ScenarioList sequences; // kWizardNoSequenceItem (id 0), then the sequences
    int sequence_index = 0;
    std::vector<std::string> sequence_lines; // the chosen sequence's steps
    bool prewash = false;
    std::string prewash_text = "01:00";
    std::string target_temp, temp_tol, notes;

    // Page 4.
    std::string name;
    std::vector<StepDef> steps;
    std::vector<std::string> step_lines;
    std::string total_text;

    WizardResult result;
};

WizardState open_wizard_state(Db& db);

// Page 1 when no developer has a line: what it says, and its button.
inline constexpr const char* kWizardNoLines =
    "Aucun révélateur n'a de temps de développement : importez un fichier CSV de temps (bouton "
    "« Importer un CSV... ») ou ajoutez des temps dans le gestionnaire des temps.";
// "Importer un CSV...": the times import, then the lists again. True when
// a file was imported.
bool wizard_import_times(const ScenarioDeps& deps, WizardState& st);

// Page 2's bath entry, nothing when it is no bath (10 to 45 °C).
std::optional<double> wizard_bath(const WizardState& st);
inline constexpr const char* kWizardBadBath =
    "Température du bain invalide : indiquez une valeur entre 10 et 45 °C (exemple : 20).";
// Page 2 with a proposal that is no development time.
inline constexpr const char* kWizardRefusedTime =
    "Le temps proposé n'est pas un temps de développement plausible (entre 1 s et 3 h) : "
    "vérifiez la température, la dilution et la poussée.";

// "title   (n / 5)" and the one-line explanation of the page.
std::string wizard_heading(const WizardState& st);
std::string wizard_explanation(const WizardState& st);
std::string wizard_next_label(const WizardState& st); // "Suivant >" or "Enregistrer"

// Page 1: the developer choice and the filter refill the list and clear
// the chosen line. A filter that finds no line of the chosen developer
// but finds others' chooses the developer of the best found ("ddx" chooses
// Ilfotec DD-X, "xtol hp5" Kodak XTOL).
void wizard_choose_developer(Db& db, WizardState& st, int index);
void wizard_filter_changed(Db& db, WizardState& st, std::string_view text);
// Page 1: "Source : ..." of the selected line, empty when none is.
std::string wizard_line_source(const WizardState& st);
// Page 2: after every change of an entry or a choice.
void wizard_conditions_changed(Db& db, WizardState& st);
// Page 3.
void wizard_choose_sequence(Db& db, WizardState& st, int index);
std::int64_t wizard_sequence_id(const WizardState& st);

int wizard_preset_index(const WizardState& st); // also the model's agitation choice
bool wizard_rotary(const WizardState& st);
std::int64_t wizard_stops(const WizardState& st);
CorrectionInput wizard_correction_input(Db& db, const WizardState& st);
// The line the scenario points to. Without `store` nothing is written and a
// derived line may come back with id 0; with it, a derived line not yet in
// the table is stored (nothing, after the error, when that fails).
std::optional<DevTimeLine> wizard_resolve_line(Db& db, Dialogs& dialogs, const WizardState& st,
                                               bool store);
std::vector<StepDef> wizard_build_steps(Db& db, const WizardState& st, const DevTimeLine* resolved);

// "Suivant >" (a double-click on a row of page 1 too): true when the
// wizard closes, with result.scenario_id set.
bool wizard_next(const ScenarioDeps& deps, WizardState& st);
void wizard_previous(WizardState& st);
// The creation shared by "Enregistrer" and "Enregistrer puis ouvrir
// l'éditeur complet": the new id, or 0 after a message.
std::int64_t wizard_create(const ScenarioDeps& deps, WizardState& st);
bool wizard_save_then_edit(const ScenarioDeps& deps, WizardState& st);
void wizard_full_editor(WizardState& st);
// Every close: writes new_expert from the page-0 checkbox.
WizardResult wizard_close(Db& db, const WizardState& st);

} // namespace tempiro
