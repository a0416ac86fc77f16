#pragma once
// The countdown engine: the current scenario and its steps as the timer runs
// them. A countdown is an end instant on the tick, never a count of passes.
#include <cstdint>
#include <string>
#include <vector>

#include "domain/records.h"
#include "timer/run_state.h"

namespace tempiro {

struct TimerSession;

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
    std::int64_t last_wall = 0; // Clock::boot_s() at the last pass

    // Agitation state of the running step, recomputed by every cue update.
    bool agit_in = false;
    int agit_left = 0;
    int agit_next = -1;
    AgitationMode running_mode = AgitationMode::None;
    bool melody_playing = false;
    // Without a melody file, the short cue announces each agitation phase
    // once; true while the current phase has been announced.
    bool fallback_beeped = false;

    // The running state found in the database at start, until it is resumed
    // or discarded.
    SavedRun saved_run;

    bool counting_down() const { return running >= 0; }
    bool has_step(int index) const { return index >= 0 && index < static_cast<int>(steps.size()); }
};

// Whole seconds left before end_tick, rounded up: the display reaches
// 00:00 only at the end instant.
int seconds_left(std::int64_t end_tick, std::int64_t tick);

// Step list of a timer run, from the database.
int load_step_list(TimerSession& ctx, std::int64_t scenario_id);
bool select_scenario(TimerSession& ctx, int position);
bool select_stored_scenario(TimerSession& ctx);
bool select_scenario_by_id(TimerSession& ctx, std::int64_t id);
// Tries the stored scenario once more, else empties the timer.
void show_no_active_scenario(TimerSession& ctx);
void reload_scenario_record(TimerSession& ctx);
void move_selection(TimerSession& ctx, int delta);
void next_scenario(TimerSession& ctx, int delta);
void start_or_pause(TimerSession& ctx);
void start_selected(TimerSession& ctx);
void pause_running(TimerSession& ctx);
void reset_step(TimerSession& ctx, int index);
// Sleep detection, tick, cue update: once per 100 ms pass. Never opens a dialog.
void countdown_pass(TimerSession& ctx);
// A command reaching the running step after its end instant, before the pass
// that would finish it, finishes it first (record, memo, end cue). True when
// it did.
bool finish_running_if_due(TimerSession& ctx);
bool apply_session_correction(TimerSession& ctx, int index, int seconds, double temperature);
// After a pass: tells the user once how long the machine slept during the
// countdown (the time was caught up), and clears the count. True when told.
bool report_sleep(TimerSession& ctx);

} // namespace tempiro
