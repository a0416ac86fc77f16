#pragma once
// The countdown engine: what starts, pauses, finishes and selects the steps
// of the current scenario, on the timer's state.
#include <cstdint>

#include "timer/timer_state.h"

namespace tempiro {

struct Services;

// Whole seconds left before end_tick, rounded up: the display reaches
// 00:00 only at the end instant.
int seconds_left(std::int64_t end_tick, std::int64_t tick);

// Step list of a timer run, from the database.
int load_step_list(const Services& sv, TimerState& t, std::int64_t scenario_id);
bool select_scenario(const Services& sv, TimerState& t, int position);
bool select_stored_scenario(const Services& sv, TimerState& t);
bool select_scenario_by_id(const Services& sv, TimerState& t, std::int64_t id);
// Tries the stored scenario once more, else empties the timer.
void show_no_active_scenario(const Services& sv, TimerState& t);
void reload_scenario_record(const Services& sv, TimerState& t);
void move_selection(const Services& sv, TimerState& t, int delta);
void next_scenario(const Services& sv, TimerState& t, int delta);
void start_or_pause(const Services& sv, TimerState& t);
void start_selected(const Services& sv, TimerState& t);
void pause_running(const Services& sv, TimerState& t);
void reset_step(const Services& sv, TimerState& t, int index);
// Sleep detection, tick, cue update: once per 100 ms pass. Never opens a dialog.
void countdown_pass(const Services& sv, TimerState& t);
// A command reaching the running step after its end instant, before the pass
// that would finish it, finishes it first (record, memo, end cue). True when
// it did.
bool finish_running_if_due(const Services& sv, TimerState& t);
bool apply_session_correction(const Services& sv, TimerState& t, int index, int seconds,
                              double temperature);
// After a pass: tells the user once how long the machine slept during the
// countdown (the time was caught up), and clears the count. True when told.
bool report_sleep(const Services& sv, TimerState& t);

} // namespace tempiro
