#pragma once
// Writes the base refused are kept, not dropped. A step end, a film counted,
// a memo change or the running state that could not be written (a full
// disk, a folder made read-only, a base that vanished) waits here, as the
// data that writes it again, and in a small journal beside the base
// (database path + ".pending") so that a crash or a quit does not lose it
// either. It is written again, in its order, as soon as the base takes it:
// on a retry every few seconds, before any new step end, at the next start.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "domain/records.h"
#include "timer/completion.h"
#include "timer/run_state.h"

namespace tempiro {

class Db;
struct Services;
struct TimerState;

// A change made in the memo dialog.
struct MemoChange {
    enum class Kind { Films, ResetStatistics, RenewDeveloper, Note };
    Kind kind = Kind::Films;
    std::int64_t scenario_id = 0;
    int delta = 0;    // Films: one more or one less, never below 0
    std::string note; // Note: the whole free memo
};
// Writes it: false when the base refused.
bool write_memo_change(Db& db, const MemoChange& change);

using PendingWrite = std::variant<StepEnd, MemoChange>;

struct PendingWrites {
    std::vector<PendingWrite> writes; // in the order they happened
    // The running state the base is behind on, as it was last meant to be
    // saved (no steps: none to keep).
    std::optional<SavedRun> run_state;
    // Names the journal these belong to, so that one written after a crash
    // is never written twice (the base keeps the generations it took).
    std::string generation;
    bool journal_written = false; // the journal holds every write here
    std::string reason;           // why the base refused, for the user
    std::string database;         // the base's path
    bool base_gone = false;       // the file was removed or replaced under the run
    std::int64_t next_try_tick = 0;

    bool empty() const { return writes.empty() && !run_state; }
};

inline constexpr std::int64_t kPendingRetryMs = 5000;

// database path + ".pending".
std::string journal_path(const std::string& database);

// Keeps a write the base refused, and the journal beside the base with it.
void keep_pending(Db& db, PendingWrites& p, PendingWrite write);
void keep_pending_run_state(Db& db, PendingWrites& p, SavedRun snapshot);
// A save of the running state went through: none waits any more.
void run_state_written(Db& db, PendingWrites& p);

// Writes everything that waits, in one transaction, before anything new:
// true when nothing waits any more. The running state is the live one when
// the run saves it, else the one kept.
bool write_pending(const Services& sv, TimerState& t);
// Every pass: a retry every kPendingRetryMs while writes wait, and a look
// at whether the base file is still the one opened.
void retry_pending(const Services& sv, TimerState& t);

// At start: what a previous run left in the journal beside the base. False
// when there is none (or it cannot be read; it is then left alone).
bool load_journal(const std::string& database, PendingWrites& p);
// The journal's text, and back; for the journal and its tests.
std::string journal_text(const PendingWrites& p);
bool parse_journal(const std::string& text, PendingWrites& p);

// The memo as it will be once what waits is written.
void overlay_pending(const PendingWrites& p, ScenarioRecord& rec);

// "la fin de « Révélateur », l'état du décompte": what waits, for the
// warning line and the quit question; empty when nothing waits.
std::string pending_summary(const PendingWrites& p);
// The lasting warning line of the display; empty when nothing waits and
// the base is there.
std::string pending_warning(const PendingWrites& p);

} // namespace tempiro
