#pragma once
// The shared record types through which the program reads scenarios and steps.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tempiro {

class Db;

// The capitalised members of AgitationPlan and StepDef are so on purpose:
// they are the names under which a plan's and a step's fields are known
// throughout the project, in the order of the agit_dev_default setting
// (Mode;InitSec;EverySec;DurSec;MidSec). The other records use snake_case.

// How a step is agitated. Stored as these numbers (agit_mode columns, the
// agit_dev_default setting).
enum class AgitationMode : int { None = 0, Continuous = 1, Scheduled = 2 };
// The mode a stored number means. A number no mode has agitates nothing: the
// timer, the summary and the agitation dialog have always taken it as none.
AgitationMode agitation_mode_from(std::int64_t stored);
constexpr int stored_number(AgitationMode mode) {
    return static_cast<int>(mode);
}

// What a scenario (or a sequence) is: a development with a developer step,
// or a complete process ("Procédé") made of a sequence only. Stored as these
// numbers (proc_kind columns).
enum class ProcKind : int { Development = 0, Process = 1 };
// 1 is a process; any other stored number reads as a development.
ProcKind proc_kind_from(std::int64_t stored);
constexpr int stored_number(ProcKind kind) {
    return static_cast<int>(kind);
}

// How a step is agitated; only a scheduled plan carries seconds.
struct AgitationPlan {
    AgitationMode Mode = AgitationMode::None;
    int InitSec = 0;
    int EverySec = 0;
    int DurSec = 0;
    int MidSec = 0;

    static AgitationPlan make(AgitationMode mode, int init, int every, int dur, int mid) {
        if (mode != AgitationMode::Scheduled) return AgitationPlan{mode, 0, 0, 0, 0};
        return AgitationPlan{mode, init, every, dur, mid};
    }
};
// Equal modes and, for scheduled plans only, equal seconds.
bool operator==(const AgitationPlan& a, const AgitationPlan& b);

enum StepKind : int { KindOther = 0, KindPrewash = 1, KindDeveloper = 2 };

struct StepDef {
    std::string Label;
    int DurationSec = 0;
    int Kind = KindOther;
    AgitationPlan Agit;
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
};

using ScenarioList = std::vector<std::pair<std::int64_t, std::string>>;

// The select list of a scenario read; the manager adds its own clauses.
extern const char* const kScenarioSelect;
// Fills a record from a row of kScenarioSelect.
class Stmt;
void read_scenario_row(const Stmt& s, ScenarioRecord& rec);

// Reads one scenario by id; false (and an empty record) when it does not exist.
bool read_scenario(Db& db, std::int64_t id, ScenarioRecord& rec);
// Active scenarios in sort_order, then name order.
ScenarioList read_scenario_list(Db& db);

// The steps of a scenario as the timer runs them: its own steps (durations
// below 1 skipped), then those of its linked sequence with Kind 0.
std::vector<StepDef> read_scenario_steps(Db& db, std::int64_t scenario_id);
// The steps of one sequence in position, id order.
std::vector<StepDef> read_sequence_steps(Db& db, std::int64_t sequence_id);

} // namespace tempiro
