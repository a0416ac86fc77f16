#pragma once
// The behaviour of the scenario editor: a developer and one of its dev-time
// lines (or "Procédé"), an optional pre-wash and a sequence compose the step
// list; the user retouches the steps by hand, and the scenario is saved with
// them. The GTK window copies its controls into EditorState, calls these
// functions and shows the state again; no widget is needed to test it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/records.h"
#include "knowledge/dev_time_store.h"
#include "scenarios/sequence_pool.h"

namespace tempiro {

class Db;
struct Dialogs;
struct ScenarioDeps;
struct Windows;

inline constexpr int kEditorWidth = 980;
inline constexpr int kEditorHeight = 636;

// The action phrases of the hand-edit warning, one per change of choice.
inline constexpr const char* kPhraseNature = "changez la nature du scénario";
inline constexpr const char* kPhraseDeveloper = "changez de révélateur";
inline constexpr const char* kPhraseLine = "choisissez une autre ligne de temps";
inline constexpr const char* kPhraseChoice = "changez ce choix";
inline constexpr const char* kPhrasePrewash = "changez la durée du prémouillage";
inline constexpr const char* kPhraseClose = "fermez la fenêtre";

// The choices the step list was last composed from.
struct CompositionBasis {
    std::int64_t developer_id = 0;
    std::int64_t line_id = 0;
    SequenceBasis sequence;
    bool prewash = false;
    std::string prewash_text = "01:00";
    std::int64_t prewash_sec = 60; // as read, -1 when unreadable
};

struct EditorState {
    std::int64_t requested_id = 0; // what the window was opened on (its title)
    std::int64_t editing_id = 0;   // the scenario being modified, 0 for a new one
    std::vector<StepDef> steps;
    CompositionBasis basis;
    DevTimeLine basis_line;
    bool basis_line_found = false;
    std::string last_suggested;
    AgitationPlan custom_agitation{AgitationMode::Scheduled, 60, 60, 10, 0};

    // The controls, as the window shows them.
    bool process = false;
    LineChooser lines; // the developer, the film filter and the dev-time list
    bool prewash = false;
    std::string prewash_text = "01:00";
    SequenceChoice sequences;  // the "Suite :" choice
    int step_row = -1;         // selected row of the step list, -1 for none
    std::string step_name;     // "Étape :"
    std::string step_duration; // "Durée mm:ss :"
    int agitation_choice = -1; // 0 to 6 a preset, 7 "Personnalisée...", -1 nothing
    std::string target_temp, temp_tol, notes;
    std::string name;
    int tab = 0; // 0 "Film", 1 "Suite"
    std::string hint;

    // What goes in the tank, and the bath of the selected step: the
    // "Bain :" choice (see editor_bath_items) and the one-shot volume.
    std::string tank_films = "1";
    int film_format = 0;                // index in kFilmFormats
    std::vector<std::int64_t> bath_ids; // per item of the choice: 0 none, -1 one-shot
    std::vector<std::string> bath_items;
    int bath_choice = 0;
    std::string one_shot_ml;
};

// The "Bain :" choice: "(aucun bain désigné)", "Usage unique (préparé pour
// ce film)", then every bottle on the shelf; read again at each opening.
void refill_bath_items(Db& db, EditorState& st);
// A bath chosen for the selected step, and the volume of a one-shot.
void editor_bath_chosen(EditorState& st, int index);
void editor_one_shot_volume(EditorState& st, std::string_view text);
// "Films (135-36) : 2" beside the choice: what the selected step's bath
// has processed; empty for none.
std::string editor_bath_text(Db& db, const EditorState& st);

// What follows the "Procédé" checkbox.
struct EditorEnabling {
    bool film_controls = true;    // developer, filter, import, times, list, correction
    bool prewash_controls = true; // "Prémouillage" and its duration
    bool process_entries = false; // target temperature, tolerance, notes
};
EditorEnabling editor_enabling(const EditorState& st);

// The step list composed from choices. line is the dev-time line of the
// developer step (nullptr: none), dev_agitation its plan.
std::vector<StepDef> compose_steps(Db& db, bool prewash, std::int64_t prewash_sec,
                                   const DevTimeLine* line, const AgitationPlan& dev_agitation,
                                   std::int64_t sequence_id);
struct Composition {
    std::vector<StepDef> steps;
    std::optional<DevTimeLine> line; // the line found for the developer step
};
// With the line read from the database and the default developer agitation.
Composition compose(Db& db, bool prewash, std::int64_t prewash_sec, std::int64_t line_id,
                    std::int64_t sequence_id);

// "Révélateur " + developer + " " + dilution, trimmed.
std::string developer_step_label(const DevTimeLine& line);
// film - developer dilution - ISO - temperature °C
std::string line_scenario_name(const DevTimeLine& line);

// Opens the editor on a scenario (0 or a scenario that cannot be read: a
// new one), composed or loaded, with enabling and hint applied.
EditorState open_editor_state(Db& db, std::int64_t scenario_id);

std::string editor_title(const EditorState& st);
std::string editor_confirm_label(const EditorState& st);
std::string editor_hint(const EditorState& st);
// "Durée totale : " + the sum of the steps.
std::string editor_total_text(const EditorState& st);
// The cells of the step list: label, duration, agitation summary.
struct StepRow {
    std::string label, duration, agitation;
    bool operator==(const StepRow&) const = default;
};
std::vector<StepRow> editor_step_rows(const EditorState& st);
// The plan the agitation choice stands for, and its summary.
AgitationPlan current_choice_plan(const EditorState& st);
std::string editor_agitation_summary(const EditorState& st);

bool has_basis_line(const EditorState& st);
std::int64_t selected_developer_id(const EditorState& st);
std::int64_t selected_sequence_id(const EditorState& st);

// Composes from the controls with the given line and makes them the basis.
void recompose(Db& db, EditorState& st, std::int64_t line_id);
bool is_hand_edited(Db& db, const EditorState& st);
// True to go on. Asks only when the list is hand-edited; Cancel puts the
// controls back to the basis.
bool hand_edit_warning(Db& db, Dialogs& dialogs, EditorState& st, std::string_view action_phrase);
void revert_controls_to_basis(Db& db, EditorState& st);
void suggest_name(EditorState& st);

// Changes of choice. The control already holds the new value when they are
// called (the window copies it in); refused, it is put back.
void editor_process_toggled(Db& db, Dialogs& dialogs, EditorState& st, bool checked);
void editor_developer_chosen(Db& db, Dialogs& dialogs, EditorState& st, int index);
void editor_line_chosen(Db& db, Dialogs& dialogs, EditorState& st, int row);
void editor_prewash_toggled(Db& db, Dialogs& dialogs, EditorState& st, bool checked);
void editor_sequence_chosen(Db& db, Dialogs& dialogs, EditorState& st, int index);
// The pre-wash duration entry lost the focus (its text is in st.prewash_text).
void editor_prewash_duration_left(Db& db, Dialogs& dialogs, EditorState& st);
// "Annuler", Escape or the close button: true when the window closes.
bool editor_cancel(Db& db, Dialogs& dialogs, EditorState& st);

// The "Film" tab's buttons.
void editor_filter_changed(Db& db, EditorState& st, std::string_view text);
void editor_import(const ScenarioDeps& deps, EditorState& st);
void editor_manage_times(const ScenarioDeps& deps, EditorState& st);
void editor_correct_time(const ScenarioDeps& deps, EditorState& st);

// The step list and its buttons.
void editor_select_step(EditorState& st, int row);
void editor_modify_step(Dialogs& dialogs, EditorState& st);
void editor_add_step(Dialogs& dialogs, EditorState& st);
void editor_delete_step(EditorState& st);
void editor_choose_agitation(Windows& windows, EditorState& st, int index);
void editor_customize_agitation(Windows& windows, EditorState& st);

// The sequence buttons "Enregistrer la suite..." and "Supprimer".
void editor_save_sequence(Db& db, Dialogs& dialogs, EditorState& st);
void editor_delete_sequence(const ScenarioDeps& deps, EditorState& st);

// "Créer et charger" / "Enregistrer": the saved id, or 0 (the window stays).
std::int64_t editor_confirm(const ScenarioDeps& deps, EditorState& st);

} // namespace tempiro
