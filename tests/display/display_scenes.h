#pragma once
// Timer states to show on the display, set by hand: no engine run needed to
// get a step agitating or finished.
#include <ostream>
#include <string>
#include <vector>

#include "display/display_state.h"
#include "timer/timer_state.h"

namespace tempiro::test {

// What a scene sets: the timer's state and the display's.
struct Scene {
    TimerState& timer;
    DisplayState& display;
};

inline RunStep run_step(std::string label, int seconds, AgitationPlan plan = {}) {
    RunStep s;
    s.Label = std::move(label);
    s.DurationSec = s.RemainingSec = s.NominalSec = seconds;
    s.Agit = plan;
    return s;
}

// A black-and-white film run of ten steps, the developer second, all ready.
inline void set_film_run(TimerState& t) {
    t.scenario_id = 7;
    t.title = "HP5+ Ilfosol 3 1+9 20 °C";
    t.scenarios = {{3, "FP4+ ID-11"}, {7, "HP5+ Ilfosol 3 1+9 20 °C"}, {9, "Tri-X Rodinal"}};
    t.scenario_pos = 1;
    t.scenario = ScenarioRecord{};
    t.scenario.id = 7;
    t.scenario.name = t.title;
    t.scenario.memo_orig_sec = 390;
    t.scenario.memo_last_sec = 405;
    t.scenario.memo_last_date = 1710512730; // 15/03
    t.scenario.memo_films = 4;
    t.steps = {
        run_step("Prémouillage", 60, AgitationPlan::make(AgitationMode::Continuous, 0, 0, 0, 0)),
        run_step("Révélateur", 390, AgitationPlan::make(AgitationMode::Scheduled, 60, 60, 10, 0)),
        run_step("Bain d'arrêt", 60),
        run_step("Fixateur", 300, AgitationPlan::make(AgitationMode::Scheduled, 30, 60, 10, 0)),
        run_step("Lavage 1", 300),
        run_step("Lavage 2", 300),
        run_step("Lavage 3", 300),
        run_step("Agent mouillant", 60),
        run_step("Séchage", 600),
        run_step("Rangement", 60),
    };
    t.selected = 1;
    t.running = -1;
    t.agit_in = false;
    t.agit_left = 0;
    t.agit_next = -1;
    t.running_mode = AgitationMode::None;
}

// Runs step `index` with `remaining` seconds left and the given agitation
// state, as the cue update would have left it.
inline void set_running(TimerState& t, int index, int remaining, bool in, int left, int next) {
    RunStep& s = t.steps[static_cast<size_t>(index)];
    s.RemainingSec = remaining;
    s.EndTick = 1;
    s.State = StepState::Running;
    t.running = index;
    t.running_mode = s.Agit.Mode;
    t.agit_in = in;
    t.agit_left = in ? left : 0;
    t.agit_next = in ? -1 : next;
}

inline void set_finished(TimerState& t, int index) {
    RunStep& s = t.steps[static_cast<size_t>(index)];
    s.RemainingSec = 0;
    s.EndTick = 0;
    s.State = StepState::Finished;
}

} // namespace tempiro::test

namespace tempiro {
// Readable colours in test failures.
inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}
} // namespace tempiro
