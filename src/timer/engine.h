#pragma once
// The countdown engine: the current scenario and its steps as the timer runs
// them. A countdown is an end instant on the tick, never a count of passes.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/records.h"

namespace tempiro {

struct AppContext;

struct RunStep {
    std::string Label;
    int DurationSec = 0;  // in force: stored or session-corrected
    int RemainingSec = 0; // shown by the display
    std::int64_t EndTick = 0;
    bool Finished = false;
    AgitationPlan Agit;
    int Kind = KindOther;
    int NominalSec = 0; // as loaded from the database
    bool SessionCorrected = false;
    double CorrectedTempC = 0.0;
};

struct TimerEngine {
    std::int64_t scenario_id = 0;
    ScenarioRecord scenario;
    std::string title;
    ScenarioList scenarios;
    int scenario_pos = 0;
    std::vector<RunStep> steps;
    int selected = 0;
    int running = -1;
    int last_short_cue_sec = -999;
    bool end_cue_played = false;
    std::int64_t last_tick = 0;
    std::int64_t last_wall = 0;

    bool counting_down() const { return running >= 0; }
};

} // namespace tempiro
