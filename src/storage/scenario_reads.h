#pragma once
// Reading scenarios and their steps from the database.
#include <cstdint>
#include <vector>

#include "domain/records.h"

namespace tempiro {

class Db;

// The select list of a scenario read; the manager adds its own clauses.
extern const char* const kScenarioSelect;
// Fills a record from a row of kScenarioSelect.
class Stmt;
void read_scenario_row(Stmt& s, ScenarioRecord& rec);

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
