#pragma once
// What is kept when a step finishes: a run_log row with the step's chemical
// kind, and for the step that marks a developed film, the scenario's memo.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tempiro {

class Db;
struct Services;
struct TimerState;

// Everything a step end writes, as data: what record_completion(Db&, ...)
// writes, at the step end and again when the base refused it then.
struct StepEnd {
    std::int64_t finished_at = 0; // UTC instant
    std::int64_t scenario_id = 0;
    std::string scenario_name, step_label, chem_kind;
    int duration_sec = 0;
    double temp_c = 0.0;
    std::string developer, film, dilution;
    bool corrected = false;
    // The step marks a developed film: the memo's statistics and counts.
    bool counts_film = false;
    int last_sec = 0, nominal_sec = 0;
    double memo_temp = 0.0;
    // The bottle the step used and what the tank puts in it (bottle 0: none).
    std::int64_t bottle_id = 0;
    double tank_films = 1;
    std::string film_format;
    bool pushed = false;
};
// The step end of step `index` of the timer, ended at `finished_at`;
// nothing when there is no current scenario or no such step.
std::optional<StepEnd> step_end_of(const TimerState& t, int index, std::int64_t finished_at);
// Writes the log row and, for the step that marks a developed film, the
// memo: all or nothing (inside a caller's transaction, a savepoint of it).
// False when the base refused (logged).
bool record_completion(Db& db, const StepEnd& end);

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
