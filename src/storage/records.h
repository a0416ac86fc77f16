#pragma once
// The shared record types through which the program reads scenarios and steps.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tempiro {

class Db;

// How a step is agitated. Mode 0 none, 1 continuous, 2 scheduled; only a
// scheduled plan carries seconds.
struct AgitationPlan {
    int Mode = 0;
    int InitSec = 0;
    int EverySec = 0;
    int DurSec = 0;
    int MidSec = 0;

    static AgitationPlan make(int mode, int init, int every, int dur, int mid) {
        if (mode != 2) return AgitationPlan{mode, 0, 0, 0, 0};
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
    int proc_kind = 0;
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
