#pragma once
// Writing a scenario: the save transaction, the one save procedure of the
// editor and the wizard around it (name, step list, process entries, name
// clash and replacement, the one-hour question, the sequence decision, the
// record, the backup) and the default agitation of new developer steps,
// written back after a save.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/records.h"
#include "scenarios/sequence_pool.h"

namespace tempiro {

struct ScenarioDeps;
class Db;

// The record and steps in one transaction. A record with id 0 is inserted
// (placed last); otherwise it is updated, its active flag, sort order and
// memo statistics left alone. replace_id, when not 0 and not the record's
// own id, is deleted with its steps in the same transaction. With a sequence
// link, the Kind 0 steps are the sequence's and are not stored. Returns the
// scenario's id, or 0 when nothing was written.
std::int64_t write_scenario(Db& db, const ScenarioRecord& record, const std::vector<StepDef>& steps,
                            std::int64_t replace_id);

// What the editor or the wizard holds when the user saves, after its own
// checks (the editor's: a line or "Procédé").
struct ScenarioSaveRequest {
    std::string title = "Enregistrer"; // of the messages: the window's button or name
    std::int64_t editing_id = 0;       // the scenario being modified, 0 for a new one
    std::string name;                  // the name entry (trimmed here)
    bool process = false;              // "Procédé" checked
    std::vector<StepDef> steps;        // the step list, in its final order
    // The composition basis.
    std::int64_t basis_line_id = 0;
    SequenceBasis basis_sequence;
    // The process entries "Température cible :", "± °C :" and "Notes :".
    std::string target_temp;
    std::string temp_tol;
    std::string notes;
    // What goes in the tank (the steps carry the bath each uses).
    double tank_films = 1;
    std::string film_format = "135-36";
    // The correction model's stand_time_warning of the step list, computed
    // by the caller; empty when it has nothing to say. Only asked for a
    // black-and-white scenario.
    std::string stand_warning;
};

// A process's target temperature and tolerance entries: empty or a bath
// (10 to 45 °C) and a tolerance of 0 to 5 °C. The French refusal, or an
// empty text when both are fine.
inline constexpr double kWidestToleranceC = 5;
std::string process_entries_refusal(std::string_view target, std::string_view tolerance);

// The save procedure: the saved scenario's id, or 0 when nothing was saved
// (every refusal has shown its message; the window stays open). It is
// ask_before_saving then write_saved_scenario; the wizard calls the two
// itself, to store its corrected line only once the user has said yes.
std::int64_t save_scenario(const ScenarioDeps& deps, const ScenarioSaveRequest& request);

// What the questions decided: the scenario of the same name the new one
// replaces (0: none), and the sequence to link (0: none).
struct SaveDecision {
    std::int64_t replace_id = 0;
    std::int64_t sequence_id = 0;
};
// The checks and questions, in order: a name, a step list, the process
// entries, a name already in use (refused when modifying, replaced after a
// question when new), the one-hour question, the sequence decision (which
// may rewrite the sequence). Nothing when a refusal was shown or the user
// stopped.
std::optional<SaveDecision> ask_before_saving(const ScenarioDeps& deps,
                                              const ScenarioSaveRequest& request);
// The record built from the request (a modification keeps the reference
// time while it keeps the line), the backup before a replacement, the
// transaction, then the default developer agitation of a black-and-white
// scenario. The id, or 0 after the failure message.
std::int64_t write_saved_scenario(const ScenarioDeps& deps, const ScenarioSaveRequest& request,
                                  const SaveDecision& decision);

// The default developer agitation in the settings key agit_dev_default:
// "Mode;InitSec;EverySec;DurSec;MidSec".
std::string format_agitation_setting(const AgitationPlan& plan);
// A value without exactly four ";" gives "Manuelle : 1 min au début puis
// 10 s / min", and so does "Manuelle : 10 s au début puis 10 s / min".
AgitationPlan parse_agitation_setting(std::string_view value);
AgitationPlan read_default_dev_agitation(Db& db);
// Writes the plan of the list's first developer step; nothing without one.
// Written in the same transaction as every save of a black-and-white
// scenario; false when the setting could not be written.
bool write_default_dev_agitation(Db& db, const std::vector<StepDef>& steps);

} // namespace tempiro
