#pragma once
// The plain records every layer speaks in: scenarios, steps, agitation plans,
// published lines, and the kinds stored with them. No database, no behaviour
// beyond reading a stored number back into its kind.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "domain/agitation_modes.h"

namespace tempiro {

// The capitalised members of AgitationPlan and StepDef are so on purpose:
// they are the names under which a plan's and a step's fields are known
// throughout the project, in the order of the agit_dev_default setting
// (Mode;InitSec;EverySec;DurSec;MidSec). The other records use snake_case.

// The mode a stored number means (domain/agitation_modes.h). A number no
// mode has agitates nothing: the timer, the summary and the agitation dialog
// have always taken it as none.
AgitationMode agitation_mode_from(std::int64_t stored);

// What a scenario (or a sequence) is: a development with a developer step,
// or a complete process ("Procédé") made of a sequence only. Stored as these
// numbers (proc_kind columns).
enum class ProcKind : int { Development = 0, Process = 1 };
// 1 is a process; any other stored number reads as a development.
ProcKind proc_kind_from(std::int64_t stored);
constexpr int stored_number(ProcKind kind) {
    return static_cast<int>(kind);
}

// How a step is agitated; a plan carries only the seconds its mode uses.
struct AgitationPlan {
    AgitationMode Mode = AgitationMode::None;
    int InitSec = 0;
    int EverySec = 0;
    int DurSec = 0;
    int MidSec = 0;

    // The seconds the mode does not use are 0.
    static AgitationPlan make(AgitationMode mode, int init, int every, int dur, int mid) {
        return AgitationPlan{mode, uses(mode, ParamInit) ? init : 0,
                             uses(mode, ParamEvery) ? every : 0, uses(mode, ParamDur) ? dur : 0,
                             uses(mode, ParamMid) ? mid : 0};
    }
};
// The plan as its mode reads it: the seconds the mode does not use as 0.
inline AgitationPlan used_seconds(const AgitationPlan& p) {
    return AgitationPlan::make(p.Mode, p.InitSec, p.EverySec, p.DurSec, p.MidSec);
}
// Equal modes and equal seconds among those the mode uses.
bool operator==(const AgitationPlan& a, const AgitationPlan& b);

enum StepKind : int { KindOther = 0, KindPrewash = 1, KindDeveloper = 2 };

// Where a step of the timer stands. Only one step of a run is Running at a
// time; a Paused step goes on from its time left, a Finished one starts
// again from its full time.
enum class StepState { Ready, Running, Paused, Finished };

// The bath a step of a scenario uses: a bottle on the shelf, a one-shot
// mixed for this film and poured away, or nothing said.
struct StepBath {
    std::int64_t bottle_id = 0; // 0: no bottle
    bool one_shot = false;
    double one_shot_ml = 0; // the working solution mixed, mL (0: not said)
    bool operator==(const StepBath&) const = default;
    bool said() const { return bottle_id > 0 || one_shot; }
};

struct StepDef {
    std::string Label;
    int DurationSec = 0;
    int Kind = KindOther;
    AgitationPlan Agit;
    StepBath Bath{}; // a scenario's choice; a sequence's own steps have none
};

struct ScenarioRecord {
    std::int64_t id = 0;
    std::string name;
    int active = 1;
    ProcKind proc_kind = ProcKind::Development;
    std::int64_t dev_time_id = 0;
    std::int64_t sequence_id = 0;
    double target_temp = 0;
    double temp_tol = 0;
    std::string notes;
    std::string developer;
    std::string film;
    double temperature_c = 0; // of the dev-time line
    std::int64_t memo_orig_sec = 0;
    std::int64_t memo_last_sec = 0;
    double memo_last_temp = 0;
    std::int64_t memo_last_date = 0;
    std::int64_t memo_films = 0;
    std::int64_t memo_stock_films = 0; // since the stock developer was last renewed
    std::string memo_note;
    std::int64_t total_sec = 0;
    std::string dilution; // of the dev-time line
    std::string iso;      // of the dev-time line
    // What goes in the tank at a time: how many films of which format.
    double tank_films = 1;
    std::string film_format = "135-36";
};

using ScenarioList = std::vector<std::pair<std::int64_t, std::string>>;

// One published time, with the names of its developer and film.
struct DevTimeLine {
    std::int64_t id = 0;
    std::string developer;
    std::string film;
    std::string dilution;
    std::string iso;
    double temperature_c = 0;
    std::int64_t duration_sec = 0;
};

} // namespace tempiro
