/*
 * Sums up the steps into one stage, then words that stage for the user. Both functions only read
 * the state, and the text relies on the stage, so it is empty exactly when the stage is Idle.
 */
#include "timer/run_stage.h"

#include "timer/timer_state.h"

namespace tempiro {

RunStage run_stage(const TimerState& t) {
    if (t.counting_down()) return RunStage::CountingDown;
    bool touched = false, all_finished = !t.steps.empty();
    for (const RunStep& s : t.steps) {
        // A correction counts even on a step still Ready, since a switch would lose it too.
        if (s.State != StepState::Ready || s.SessionCorrected) touched = true;
        if (!s.finished()) all_finished = false;
    }
    // A run whose every step finished is over: its records are written, and
    // the next film starts from another scenario.
    return touched && !all_finished ? RunStage::Held : RunStage::Idle;
}

std::string held_run_text(const TimerState& t) {
    if (run_stage(t) == RunStage::Idle) return {};
    std::string text;
    const auto add = [&text](const std::string& part) {
        if (!text.empty()) text += ", ";
        text += part;
    };
    // Checked first because a negative index cast to size_t would read far outside the steps.
    if (t.has_step(t.running))
        add("l'étape « " + t.steps[static_cast<size_t>(t.running)].Label + " » est en cours");
    int finished = 0;
    bool corrected = false;
    for (const RunStep& s : t.steps) {
        if (s.State == StepState::Paused) add("l'étape « " + s.Label + " » est en pause");
        if (s.finished()) ++finished;
        if (s.SessionCorrected) corrected = true;
    }
    // Two finished of four gives "2 étapes terminées sur 4"; zero adds nothing.
    if (finished > 0)
        add(std::to_string(finished) + (finished > 1 ? " étapes terminées" : " étape terminée") +
            " sur " + std::to_string(t.steps.size()));
    if (corrected) add("une correction de séance est appliquée");
    return text;
}

} // namespace tempiro
