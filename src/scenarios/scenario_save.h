#pragma once
// Writing a scenario: the save transaction shared by the editor and the
// wizard, the editor's save procedure around it (name clash, replacement,
// the one-hour question, the sequence decision, the record) and the default
// agitation of new developer steps, written back after a save.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scenarios/sequence_pool.h"
#include "storage/records.h"

namespace tempiro {

struct AppContext;
class Db;

// The record and steps in one transaction. A record with id 0 is inserted
// (placed last); otherwise it is updated, its active flag, sort order and
// memo statistics left alone. replace_id, when not 0 and not the record's
// own id, is deleted with its steps in the same transaction. With a sequence
// link, the Kind 0 steps are the sequence's and are not stored. Returns the
// scenario's id, or 0 when nothing was written.
std::int64_t write_scenario(Db& db, const ScenarioRecord& record, const std::vector<StepDef>& steps,
                            std::int64_t replace_id);

// What the editor holds when its confirm button is pressed, after its own
// checks (a line or "Procédé", a name, a step list).
struct ScenarioSaveRequest {
    std::int64_t editing_id = 0; // the scenario being modified, 0 for a new one
    std::string name;            // the name entry (trimmed here)
    bool process = false;        // "Procédé" checked
    std::vector<StepDef> steps;  // the step list, in its final order
    // The composition basis.
    std::int64_t basis_line_id = 0;
    SequenceBasis basis_sequence;
    // The process entries "Température cible :", "± °C :" and "Notes :".
    std::string target_temp;
    std::string temp_tol;
    std::string notes;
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
// (every refusal has shown its message; the editor stays open).
std::int64_t save_scenario(AppContext& ctx, const ScenarioSaveRequest& request);

// The default developer agitation in the settings key agit_dev_default:
// "Mode;InitSec;EverySec;DurSec;MidSec".
std::string format_agitation_setting(const AgitationPlan& plan);
// A value without exactly four ";" gives "Manuelle : 1 min au début puis
// 10 s / min", and so does "Manuelle : 10 s au début puis 10 s / min".
AgitationPlan parse_agitation_setting(std::string_view value);
AgitationPlan read_default_dev_agitation(Db& db);
// Writes the plan of the list's first developer step; nothing without one.
// Run after every successful save of a black-and-white scenario.
void write_default_dev_agitation(Db& db, const std::vector<StepDef>& steps);

} // namespace tempiro
