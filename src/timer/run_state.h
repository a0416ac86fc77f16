#pragma once
// The running state, saved after every change so that a crash or a sleep
// never loses a countdown, and offered for resumption at the next start.
#include <cstdint>
#include <string>
#include <vector>

namespace tempiro {

struct Services;
struct TimerState;

// A saved running state as read back at start.
struct SavedStep {
    int position = 0;
    int remaining_sec = 0;
    bool finished = false;
    int duration_sec = 0;
};
struct SavedRun {
    std::int64_t development_id = 0;
    int selected_index = 0;
    int running_index = -1;
    std::int64_t end_epoch = 0; // wall time at which the running step ends
    std::int64_t saved_at = 0;  // wall time
    std::vector<SavedStep> steps;
};

// Saves the timer state in one transaction (only once persistence is
// enabled); false when it could not be written (the previous state stays,
// and outside a caller's transaction the status line says so).
bool save_run_state(const Services& sv, TimerState& t);
// At start: is there a saved state to offer? Sets t.flags.resume_pending.
bool read_pending_run_state(const Services& sv, TimerState& t);
// Asks whether to resume and applies the saved state on Yes.
void resume_prompt(const Services& sv, TimerState& t);
// Puts the saved state back into the timer; the status text of the resume,
// or "" when the scenario changed or no longer exists (the state is deleted).
std::string apply_resume(const Services& sv, TimerState& t);
// "45 s", "1 min", "2 h 05 min": how long ago a state was saved.
std::string save_age_text(std::int64_t seconds);
// "45 s", "3 min 20 s", "2 h 05 min": how long ago a step ended.
std::string ended_ago_text(std::int64_t seconds);
// Deletes the saved state, both tables or neither; false when it failed.
bool clear_run_state(const Services& sv, TimerState& t);
// At shut-down: keeps a running countdown, clears otherwise; then disables persistence.
void final_save(const Services& sv, TimerState& t);

} // namespace tempiro
