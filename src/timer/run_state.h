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
    std::int64_t end_epoch = 0; // UTC instant at which the running step ends
    std::int64_t saved_at = 0;  // UTC instant
    // The boot clock of the save: trusted over the wall on the same boot.
    std::string boot_id;
    std::int64_t end_boot_ms = 0;
    std::int64_t saved_boot_ms = 0;
    std::vector<SavedStep> steps;
};

// Where a saved countdown stands now. On the boot that saved it, the boot
// clock says, whatever the wall clock did meanwhile; after a restart of the
// machine, the wall clock, unless it contradicts itself (the save seems to
// come from the future, or more than the step's time is left), and then
// nothing is computed: the user is told.
struct ResumeTime {
    bool age_known = false;
    std::int64_t age_s = 0; // since the save
    enum class Running { None, Left, Ended, Unknown } running = Running::None;
    int left_s = 0;               // Left: whole seconds, rounded up
    std::int64_t ended_ago_s = 0; // Ended
    std::int64_t ended_at = 0;    // Ended: the UTC instant of the end, on today's wall clock
    std::int64_t left_ms = 0;     // Left: on the tick from now
    int saved_remaining_s = 0;    // Unknown: what was left at the save
};
ResumeTime resume_time(const Services& sv, const SavedRun& saved);

// Saves the timer state in one transaction (only once persistence is
// enabled); false when it could not be written (the previous state stays,
// and outside a caller's transaction the status line says so and the state
// waits to be written, see pending_writes.h).
bool save_run_state(const Services& sv, TimerState& t);
// The state a save writes now: header and one row per step; no steps when
// there is nothing worth resuming.
SavedRun run_state_snapshot(const Services& sv, const TimerState& t);
// Writes that state, header and rows or neither (none: the saved state is
// deleted). False when the base refused.
bool write_run_state(const Services& sv, TimerState& t, const SavedRun& state);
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
