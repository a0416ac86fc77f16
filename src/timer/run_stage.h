#pragma once
// Where the run of the current scenario stands as a whole, for the keys that
// would switch or reload it: nothing to lose yet, a step counting down, or a
// run held (a step paused, steps finished with others still to do, a
// session correction) that a scenario switch would throw away.
#include <string>

namespace tempiro {

struct TimerState;

enum class RunStage {
    Idle,         // every step at its full time and uncorrected, or every step finished
    Held,         // nothing counts down, but a switch would lose times, marks or a correction
    CountingDown, // a step counts down
};

RunStage run_stage(const TimerState& t);

// What a switch would lose, for the user: "l'étape « Révélateur » est en
// pause, 1 étape terminée sur 4"; empty when the run is idle.
std::string held_run_text(const TimerState& t);

} // namespace tempiro
