#include "timer/run_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <glib.h>

#include "base/process_identity.h"
#include "base/values.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "seams/services.h"
#include "storage/db.h"
#include "storage/scenario_reads.h"
#include "timer/agitation.h"
#include "timer/completion.h"
#include "timer/engine.h"
#include "timer/pending_writes.h"
#include "timer/timer_state.h"

namespace tempiro {

namespace {

// A fresh scenario, or one whose steps all finished with none running, is
// nothing to resume.
bool worth_keeping(const TimerState& t) {
    bool touched = false, all_finished = true;
    for (size_t i = 0; i < t.steps.size(); ++i) {
        const RunStep& s = t.steps[i];
        if (s.finished() || s.RemainingSec != s.DurationSec || s.SessionCorrected ||
            static_cast<int>(i) == t.running)
            touched = true;
        if (!s.finished()) all_finished = false;
    }
    return touched && (t.counting_down() || !all_finished);
}

// A state that could not be written would offer a stale resume after a crash.
void report_unsaved(const Services& sv, TimerState& t) {
    g_warning("run state not saved: %s", sv.db.last_error().c_str());
    show_status(sv, t, "L'état du décompte n'a pas pu être enregistré dans la base");
}

void discard(const Services& sv, TimerState& t) {
    t.flags.resume_pending = false;
    clear_run_state(sv, t);
}

// The saved state is another Tempiro's, running now on this database (the
// user let a second one start): it is that one's crash protection.
enum class Other { None, Idle, CountingDown };
Other other_instance_state(const Services& sv, TimerState& t) {
    Stmt s(sv.db, "SELECT owner, running_index FROM run_state WHERE id = 1");
    if (!s.step()) return Other::None;
    const std::string owner = s.text(0);
    if (owner.empty() || owner == instance_id(t) ||
        writer_state(t.flags.proc_root, parse_instance_id(owner), -1) != WriterState::Live)
        return Other::None;
    return s.integer(1) >= 0 ? Other::CountingDown : Other::Idle;
}

bool held_by_other_instance(const Services& sv, TimerState& t) {
    return other_instance_state(sv, t) != Other::None;
}

} // namespace

SavedRun run_state_snapshot(const Services& sv, const TimerState& t) {
    SavedRun r;
    if (t.scenario_id == 0 || t.steps.empty() || !worth_keeping(t)) return r;
    const std::int64_t now = sv.clock.wall();
    const std::int64_t tick = sv.clock.tick_ms();
    const std::int64_t boot_now = sv.clock.boot_ms();
    r.development_id = t.scenario_id;
    r.selected_index = t.selected;
    r.running_index = t.running;
    r.saved_at = now;
    r.boot_id = sv.clock.boot_id();
    r.saved_boot_ms = boot_now;
    r.steps.reserve(t.steps.size());
    for (size_t i = 0; i < t.steps.size(); ++i) {
        const RunStep& s = t.steps[i];
        int remaining = s.RemainingSec;
        if (static_cast<int>(i) == t.running) {
            remaining = seconds_left(s.EndTick, tick);
            r.end_epoch = now + remaining;
            // To the millisecond: the tick and the boot clock run together.
            r.end_boot_ms = boot_now + std::max<std::int64_t>(0, s.EndTick - tick);
        }
        r.steps.push_back({static_cast<int>(i), remaining, s.finished(), s.DurationSec});
    }
    return r;
}

bool write_run_state(const Services& sv, TimerState& t, const SavedRun& r) {
    // Header and rows change together or not at all: on any failure the
    // previous saved state stays as it was.
    Transaction tx(sv.db);
    if (!tx.ok() || !sv.db.execute("DELETE FROM run_steps")) return false;
    if (r.steps.empty()) return sv.db.execute("DELETE FROM run_state") && tx.commit();
    if (!sv.db.execute("INSERT OR REPLACE INTO run_state (id, development_id, selected_index, "
                       "running_index, end_epoch, saved_at, owner, boot_id, end_boot_ms, "
                       "saved_boot_ms) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {r.development_id, r.selected_index, r.running_index, r.end_epoch,
                        r.saved_at, instance_id(t), r.boot_id, r.end_boot_ms, r.saved_boot_ms}))
        return false;
    Stmt ins(sv.db, "INSERT OR REPLACE INTO run_steps (position, remaining_sec, finished, "
                    "duration_sec) VALUES (?, ?, ?, ?)");
    for (const SavedStep& row : r.steps) {
        ins.reset();
        ins.bind_all({row.position, row.remaining_sec, row.finished ? 1 : 0, row.duration_sec});
        if (!ins.run()) return false;
    }
    return tx.commit();
}

bool save_run_state(const Services& sv, TimerState& t) {
    if (!t.flags.persistence_enabled) return true;
    // Another instance's countdown is never overwritten; its paused steps
    // only by a countdown of this one.
    if (const Other other = other_instance_state(sv, t);
        other == Other::CountingDown || (other == Other::Idle && !t.counting_down()))
        return true;
    const SavedRun state = run_state_snapshot(sv, t);
    if (state.steps.empty()) return clear_run_state(sv, t);
    const bool nested = sv.db.in_transaction();
    const bool committed = write_run_state(sv, t, state);
    // Inside a step end (or a retry) the caller decides and reports for the whole.
    if (!nested) {
        if (!committed) {
            report_unsaved(sv, t);
            keep_pending_run_state(sv.db, t.pending, state);
        } else {
            run_state_written(sv.db, t.pending);
        }
    }
    return committed;
}

bool clear_run_state(const Services& sv, TimerState& t) {
    if (held_by_other_instance(sv, t)) return true; // another instance's: left alone
    const bool nested = sv.db.in_transaction();
    const bool cleared = write_run_state(sv, t, SavedRun{});
    if (!nested) {
        if (!cleared) {
            report_unsaved(sv, t);
            keep_pending_run_state(sv.db, t.pending, SavedRun{});
        } else {
            run_state_written(sv.db, t.pending);
        }
    }
    return cleared;
}

bool read_pending_run_state(const Services& sv, TimerState& t) {
    SavedRun& saved = t.saved_run;
    saved = SavedRun{};
    t.flags.resume_pending = false;
    if (t.pending.run_state) {
        // The last state a run meant to save, which the base refused then
        // and still does: newer than what the base holds.
        saved = *t.pending.run_state;
        t.flags.resume_pending = !saved.steps.empty();
        return t.flags.resume_pending;
    }
    {
        Stmt h(sv.db, "SELECT development_id, selected_index, running_index, end_epoch, "
                      "saved_at, boot_id, end_boot_ms, saved_boot_ms FROM run_state WHERE id = 1");
        if (!h.step() || !h.read_into(saved.development_id, saved.selected_index,
                                      saved.running_index, saved.end_epoch, saved.saved_at,
                                      saved.boot_id, saved.end_boot_ms, saved.saved_boot_ms))
            return false;
    }
    // Another Tempiro counting down on this database now: not a crash.
    if (held_by_other_instance(sv, t)) return false;
    Stmt s(sv.db, "SELECT position, remaining_sec, finished, duration_sec FROM run_steps "
                  "ORDER BY position");
    while (s.step())
        saved.steps.push_back({s.integer(0), s.integer(1), s.integer(2) != 0, s.integer(3)});
    if (saved.steps.empty()) {
        clear_run_state(sv, t);
        return false;
    }
    t.flags.resume_pending = true;
    return true;
}

ResumeTime resume_time(const Services& sv, const SavedRun& saved) {
    ResumeTime r;
    const SavedStep* running = nullptr;
    if (saved.running_index >= 0)
        for (const SavedStep& s : saved.steps)
            if (s.position == saved.running_index) running = &s;
    const std::int64_t now = sv.clock.wall();
    const std::string boot = sv.clock.boot_id();

    const bool same_boot = !boot.empty() && saved.boot_id == boot && saved.saved_boot_ms > 0;
    const std::int64_t boot_now = same_boot ? sv.clock.boot_ms() : 0;
    // A wall clock that moved as the boot clock did since the save says the
    // same, in the whole seconds the saved instants are written in.
    const bool wall_agrees = same_boot && std::abs((now - saved.saved_at) -
                                                   (boot_now - saved.saved_boot_ms) / 1000) <= 2;
    if (same_boot && !wall_agrees) {
        // Same boot: the boot clock was never set, and ran through any sleep.
        r.age_known = true;
        r.age_s = std::max<std::int64_t>(0, boot_now - saved.saved_boot_ms) / 1000;
        if (!running) return r;
        const std::int64_t left_ms = saved.end_boot_ms - boot_now;
        if (left_ms > 0) {
            r.running = ResumeTime::Running::Left;
            r.left_ms = left_ms;
            r.left_s = static_cast<int>((left_ms + 999) / 1000);
            return r;
        }
        r.running = ResumeTime::Running::Ended;
        r.ended_ago_s = -left_ms / 1000;
        r.ended_at = now - r.ended_ago_s; // as today's wall clock reads it
        return r;
    }

    // Another boot (or a save made without the boot clock): only the wall
    // clock is left. A save is older than this boot, and a step never has
    // more than its own time left: anything else says the wall clock moved.
    const std::int64_t age = now - saved.saved_at;
    bool sane = wall_agrees || age >= 0;
    if (sane && !boot.empty() && !saved.boot_id.empty() && saved.boot_id != boot) {
        constexpr std::int64_t kBootSlack = 30; // the wall clock set at boot is rough
        sane = saved.saved_at <= now - sv.clock.boot_s() + kBootSlack;
    }
    if (sane && running && running->duration_sec >= 1)
        sane = saved.end_epoch - now <= running->duration_sec;
    if (!sane) {
        if (running) {
            r.running = ResumeTime::Running::Unknown;
            r.saved_remaining_s = std::max(0, running->remaining_sec);
        }
        return r;
    }
    r.age_known = true;
    r.age_s = age;
    if (!running) return r;
    const std::int64_t left = saved.end_epoch - now;
    if (left > 0) {
        r.running = ResumeTime::Running::Left;
        r.left_s = static_cast<int>(left);
        r.left_ms = left * 1000;
    } else {
        r.running = ResumeTime::Running::Ended;
        r.ended_ago_s = -left;
        r.ended_at = saved.end_epoch;
    }
    return r;
}

// A negative age, from a wall clock set back, reads as 0 s. Units are cut off, not rounded: 119
// gives "1 min", 3600 gives "1 h 00 min".
std::string save_age_text(std::int64_t s) {
    if (s < 0) s = 0;
    if (s <= 59) return std::to_string(s) + " s";
    if (s <= 3599) return std::to_string(s / 60) + " min";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld h %02lld min", static_cast<long long>(s / 3600),
                  static_cast<long long>(s % 3600 / 60));
    return buf;
}

std::string ended_ago_text(std::int64_t s) {
    if (s < 0) s = 0;
    if (s <= 59) return std::to_string(s) + " s";
    // Below an hour the seconds are kept unless they are zero: 180 gives "3 min", 185 gives "3 min
    // 5 s".
    if (s <= 3599) {
        std::string text = std::to_string(s / 60) + " min";
        if (s % 60 > 0) text += " " + std::to_string(s % 60) + " s";
        return text;
    }
    return save_age_text(s);
}

void resume_prompt(const Services& sv, TimerState& t) {
    if (!t.flags.resume_pending) return;
    const SavedRun& saved = t.saved_run;
    std::string name;
    bool found = false;
    for (const auto& [id, n] : read_scenario_list(sv.db)) {
        if (id == saved.development_id) {
            name = n;
            found = true;
            break;
        }
    }
    if (!found) {
        discard(sv, t);
        return;
    }
    std::string label;
    const auto defs = read_scenario_steps(sv.db, saved.development_id);
    if (saved.running_index >= 0 && saved.running_index < static_cast<int>(defs.size()))
        label = defs[static_cast<size_t>(saved.running_index)].Label;
    const auto finished = std::count_if(saved.steps.begin(), saved.steps.end(),
                                        [](const SavedStep& s) { return s.finished; });
    const ResumeTime when = resume_time(sv, saved);

    std::string text =
        "Une session interrompue a été retrouvée (" +
        (when.age_known ? save_age_text(when.age_s) + " depuis le dernier enregistrement"
                        : std::string("l'heure de l'ordinateur a changé depuis "
                                      "le dernier enregistrement")) +
        ").\n\nScénario : " + name + "\nÉtapes terminées : " + std::to_string(finished) + " / " +
        std::to_string(saved.steps.size()) + "\n";
    if (saved.running_index >= 0) {
        text += "Étape en cours : " + label;
        switch (when.running) {
        case ResumeTime::Running::Left:
            text += " (il reste " + format_duration(when.left_s) + ")\n";
            break;
        case ResumeTime::Running::Ended:
            text += " (terminée il y a " + ended_ago_text(when.ended_ago_s) + ")\n";
            break;
        case ResumeTime::Running::Unknown:
        case ResumeTime::Running::None:
            text += " (temps écoulé inconnu : il restait " +
                    format_duration(when.saved_remaining_s) +
                    " au dernier enregistrement, elle reprendra en pause)\n";
            break;
        }
    }
    text += "\nReprendre là où elle s'était arrêtée ?";

    if (!ask_yes_no(sv.dialogs, kMainTitle, text, Icon::Warning)) {
        discard(sv, t);
        return;
    }
    std::string status = apply_resume(sv, t);
    if (status.empty())
        inform(sv.dialogs, kMainTitle,
               "Cette session ne peut pas être reprise (le scénario a changé ou n'existe plus).");
    else
        show_status(sv, t, status);
}

std::string apply_resume(const Services& sv, TimerState& t) {
    t.flags.resume_pending = false;
    const SavedRun saved = t.saved_run;
    if (!select_scenario_by_id(sv, t, saved.development_id) ||
        t.scenario_id != saved.development_id || t.steps.empty() ||
        saved.steps.size() != t.steps.size()) {
        clear_run_state(sv, t);
        return "";
    }
    const int n = static_cast<int>(t.steps.size());
    for (const SavedStep& ss : saved.steps) {
        if (ss.position < 0 || ss.position >= n) continue;
        RunStep& s = t.steps[static_cast<size_t>(ss.position)];
        if (ss.duration_sec >= 1 && ss.duration_sec != s.DurationSec) {
            s.DurationSec = ss.duration_sec;
            s.SessionCorrected = s.DurationSec != s.NominalSec;
        }
        s.RemainingSec = std::clamp(ss.remaining_sec, 0, s.DurationSec);
        // A step with time used and some left was paused (or running, below).
        s.State = ss.finished                      ? StepState::Finished
                  : s.RemainingSec < s.DurationSec ? StepState::Paused
                                                   : StepState::Ready;
        s.EndTick = 0;
    }
    t.selected = std::clamp(saved.selected_index, 0, n - 1);

    std::string text = "Session reprise (aucun décompte en cours)";
    int ended = -1; // the step that ended while the program was down
    const ResumeTime when = resume_time(sv, saved);
    if (saved.running_index >= 0 && saved.running_index < n) {
        RunStep& s = t.steps[static_cast<size_t>(saved.running_index)];
        if (when.running != ResumeTime::Running::Left &&
            when.running != ResumeTime::Running::Ended) {
            // The wall clock contradicts itself and there is no boot clock to
            // ask: no time is made up. The step waits, paused with what it
            // had left at the save, for the user who knows how long it was.
            s.RemainingSec = std::clamp(when.saved_remaining_s, 0, s.DurationSec);
            s.State = StepState::Paused;
            t.selected = saved.running_index;
            text = "Session reprise : étape « " + s.Label + " » en pause à " +
                   format_duration(s.RemainingSec) +
                   " (l'heure de l'ordinateur a changé : vérifiez le temps écoulé)";
        } else if (when.running == ResumeTime::Running::Ended) {
            // Ended while nobody was there: the film was developed all the
            // same. Recorded as the pass would have at its end instant, and
            // the next bath is selected; no end cue now.
            s.RemainingSec = 0;
            s.State = StepState::Finished;
            const int i = saved.running_index;
            t.selected = i + 1 < n ? i + 1 : i;
            ended = i;
            text = "Session reprise : l'étape « " + s.Label +
                   " » s'est terminée pendant l'interruption";
        } else {
            // Never more than the step's own time.
            const std::int64_t left_ms = std::min<std::int64_t>(
                when.left_ms, static_cast<std::int64_t>(s.DurationSec) * 1000);
            s.RemainingSec = static_cast<int>((left_ms + 999) / 1000);
            s.State = StepState::Running;
            s.EndTick = sv.clock.tick_ms() + left_ms;
            t.running = t.selected = saved.running_index;
            t.last_short_cue_sec = -999;
            t.end_cue_played = false;
            t.last_tick = 0;
            text = "Session reprise : étape « " + s.Label + " » en cours (" +
                   format_duration(s.RemainingSec) + ")";
        }
    }
    t.flags.persistence_enabled = true;
    cue_update(sv, t);
    if (ended < 0) {
        save_run_state(sv, t);
        return text;
    }
    // Its record and the saved state go in together, as at any step end.
    const std::optional<StepEnd> end = step_end_of(t, ended, when.ended_at);
    write_pending(sv, t);
    Transaction tx(sv.db);
    if (!(tx.ok() && (!end || record_completion(sv.db, *end)) && save_run_state(sv, t) &&
          tx.commit())) {
        tx.rollback();
        if (end) keep_pending(sv.db, t.pending, *end);
        keep_pending_run_state(sv.db, t.pending, run_state_snapshot(sv, t));
        text = "La fin de l'étape n'a pas pu être enregistrée dans la base";
    }
    reload_scenario_record(sv, t);
    return text;
}

void final_save(const Services& sv, TimerState& t) {
    if (t.flags.persistence_enabled) {
        if (t.counting_down())
            save_run_state(sv, t);
        else
            clear_run_state(sv, t);
    }
    t.flags.persistence_enabled = false;
}

} // namespace tempiro
