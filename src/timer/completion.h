#pragma once
// What is kept when a step finishes: a run_log row with the step's chemical
// kind, and for the step that marks a developed film, the scenario's memo.
#include <cstdint>
#include <string>
#include <string_view>

namespace tempiro {

struct Services;
struct TimerState;

// Writes the log row of step `index` of the timer and, for a developer step
// (or the last step of a process), updates the memo and reloads the record,
// all or nothing. False when it was not written (logged; the countdown goes
// on, and the step end tells the user).
bool record_completion(const Services& sv, TimerState& t, int index);
// The same for a step that ended at `finished_at` (wall time) while the
// program was not running, recorded when the session is resumed.
bool record_completion(const Services& sv, TimerState& t, int index, std::int64_t finished_at);

// "developer", "prewash", "blix", "bleach", "fixer", "stop", "wash",
// "wetting" or "other", from the step kind and its folded label.
std::string chemical_kind(std::string_view label, int kind);

// Trimmed, lower-cased and without French accents, for keyword matching:
// "  Rinçage É " -> "rincage e".
std::string fold_label(std::string_view text);

} // namespace tempiro
