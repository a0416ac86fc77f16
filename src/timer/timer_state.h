#pragma once
// The countdown's state: the current scenario and its steps as the timer
// runs them, the information line and the run's flags. Plain values owned by
// the program (or a test); the functions of timer/ take them beside the
// Services they talk through. A countdown is an end instant on the tick,
// never a count of passes.
#include <cstdint>
#include <string>
#include <vector>

#include "domain/records.h"
#include "timer/cue_schedule.h"
#include "timer/run_state.h"

namespace tempiro {

struct Services;

// The title of the main window's message dialogs.
inline constexpr const char* kMainTitle = "Timer labo photo";

// A text on the information line of the main display, for 3 seconds.
struct StatusMessage {
    std::string text;
    std::int64_t shown_at_tick = 0;
    bool visible(std::int64_t now_tick) const {
        return !text.empty() && now_tick - shown_at_tick < 3000;
    }
};

struct RunStep {
    std::string Label;
    int DurationSec = 0;  // in force: stored or session-corrected
    int RemainingSec = 0; // shown by the display
    std::int64_t EndTick = 0;
    StepState State = StepState::Ready;
    AgitationPlan Agit;
    int Kind = KindOther;
    int NominalSec = 0; // as loaded from the database
    bool SessionCorrected = false;
    double CorrectedTempC = 0.0;
    // The bath the step uses, and what its wear makes of it (bottle_wear).
    StepBath Bath;
    std::string BathBasis;
    std::string BathAlarm;

    bool finished() const { return State == StepState::Finished; }
};

// What the run remembers beside the steps.
struct RunFlags {
    bool muted = false;
    // Set once the start-up has dealt with a saved state: only then is the
    // running state written.
    bool persistence_enabled = false;
    bool resume_pending = false;
    // Seconds the machine slept during a countdown, told once after the pass.
    std::int64_t slept_seconds = 0;
    // "pid boot-id" of this run (see instance_id), stored with a saved state.
    std::string instance;
    // The kernel's process view, read to tell a crashed run from a live one.
    std::string proc_root = "/proc";
};

struct TimerState {
    std::int64_t scenario_id = 0;
    ScenarioRecord scenario;
    std::string title;
    ScenarioList scenarios;
    int scenario_pos = 0;
    std::vector<RunStep> steps;
    int selected = 0;
    int running = -1; // the one step whose State is Running, -1 when none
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

    // The cues: what the user chose to hear, the running step's plan of
    // instants, and what was sounded since the main window last looked
    // (it writes them to the cue log and clears them).
    CueChoices cues;
    CuePlan cue_plan;
    std::vector<SoundedCue> sounded;

    // The running state found in the database at start, until it is resumed
    // or discarded.
    SavedRun saved_run;

    StatusMessage status;
    RunFlags flags;

    bool counting_down() const { return running >= 0; }
    bool has_step(int index) const { return index >= 0 && index < static_cast<int>(steps.size()); }
    // Ready for an index out of range.
    StepState state_of(int index) const {
        return has_step(index) ? steps[static_cast<size_t>(index)].State : StepState::Ready;
    }
};

// Shows a text on the information line for 3 seconds from now.
void show_status(const Services& sv, TimerState& t, std::string text);

// "pid boot-id" of this run, the form stored with a saved running state.
std::string instance_id(TimerState& t);

} // namespace tempiro
