#include "timer/engine.h"

#include <algorithm>

#include "base/values.h"
#include "seams/clock.h"
#include "seams/services.h"
#include "seams/sounds.h"
#include "storage/bottles.h"
#include "storage/db.h"
#include "storage/scenario_reads.h"
#include "storage/settings.h"
#include "timer/agitation.h"
#include "timer/bottle_wear.h"
#include "timer/completion.h"
#include "timer/cue_schedule.h"
#include "timer/run_state.h"
#include "timer/timer_state.h"

namespace tempiro {

namespace {

RunStep& step_at(TimerState& t, int index) {
    return t.steps[static_cast<size_t>(index)];
}

int position_of(const ScenarioList& list, std::int64_t id) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].first == id) return static_cast<int>(i);
    return 0;
}

// The running step reached its end instant: finished, recorded, announced.
void finish_running(const Services& sv, TimerState& t) {
    const int i = t.running;
    RunStep& s = step_at(t, i);
    s.RemainingSec = 0;
    s.EndTick = 0;
    s.State = StepState::Finished;
    t.running = -1;
    // The next bath is what the next Space starts; the finished step stays
    // in the list, shown finished.
    t.selected = t.has_step(i + 1) ? i + 1 : i;
    // The record, the memo and the saved state: one transaction, one commit
    // (one disk flush per step end), and never one without the others.
    Transaction tx(sv.db);
    bool written = tx.ok() && record_completion(sv, t, i);
    if (!t.end_cue_played) {
        sv.sounds.play_end();
        t.end_cue_played = true;
    }
    written = written && save_run_state(sv, t) && tx.commit();
    if (!written) {
        tx.rollback();
        reload_scenario_record(sv, t); // the memo as it stayed in the base
        show_status(sv, t, "La fin de l'étape n'a pas pu être enregistrée dans la base");
    }
}

// A command may reach the running step after its end instant but before
// the pass that would finish it; it finishes first, as the pass would have.
bool finish_if_due(const Services& sv, TimerState& t, std::int64_t tick) {
    if (!t.has_step(t.running) || step_at(t, t.running).EndTick - tick > 0) return false;
    sound_cues(sv, t); // the end's own cues: the bell and the next step's name
    finish_running(sv, t);
    return true;
}

// The tick stops while the machine sleeps and the boot clock does not: a
// drift of 3 s or more between them is a sleep, caught up on the end instant.
// (The local wall clock would also jump by an hour at a daylight-saving
// change and cut a running bath short.)
void sleep_detection(const Services& sv, TimerState& t) {
    if (!t.counting_down()) {
        t.last_tick = 0;
        return;
    }
    const std::int64_t tick = sv.clock.tick_ms();
    const std::int64_t wall = sv.clock.boot_s();
    if (t.last_tick > 0) {
        const std::int64_t drift = (wall - t.last_wall) - (tick - t.last_tick) / 1000;
        if (drift >= 3 && t.has_step(t.running)) {
            step_at(t, t.running).EndTick -= drift * 1000;
            t.flags.slept_seconds += drift;
        }
    }
    t.last_tick = tick;
    t.last_wall = wall;
}

void tick(const Services& sv, TimerState& t) {
    const std::int64_t now = sv.clock.tick_ms();
    if (!t.counting_down()) return;
    if (!t.has_step(t.running)) {
        t.running = -1;
        return;
    }
    RunStep& s = step_at(t, t.running);
    // The ticks of the last seconds are cues of their own (cue_schedule).
    if (s.EndTick - now > 0) {
        s.RemainingSec = seconds_left(s.EndTick, now);
        return;
    }
    finish_running(sv, t);
}

void reset_run_flags(TimerState& t) {
    t.selected = 0;
    t.running = -1;
    t.last_short_cue_sec = -999;
    t.end_cue_played = false;
}

} // namespace

int seconds_left(std::int64_t end_tick, std::int64_t tick) {
    const std::int64_t left = std::max<std::int64_t>(0, end_tick - tick);
    // Rounded up, so that 0 appears only at the end instant: 4001 ms gives 5, and 1 ms still gives
    // 1.
    return static_cast<int>((left + 999) / 1000);
}

int load_step_list(const Services& sv, TimerState& t, std::int64_t scenario_id) {
    t.steps.clear();
    std::vector<StepDef> defs = read_scenario_steps(sv.db, scenario_id);
    read_step_baths(sv.db, scenario_id, defs);
    for (const StepDef& d : defs) {
        RunStep r;
        r.Label = d.Label;
        r.DurationSec = r.RemainingSec = r.NominalSec = d.DurationSec;
        r.Agit = d.Agit;
        r.Kind = d.Kind;
        r.Bath = d.Bath;
        t.steps.push_back(std::move(r));
    }
    // The time each bath asks for after what it has processed.
    if (t.scenario.id == scenario_id) apply_bath_times(sv, t);
    return static_cast<int>(t.steps.size());
}

bool select_scenario(const Services& sv, TimerState& t, int position) {
    if (t.scenarios.empty()) return false;
    position = std::clamp(position, 0, static_cast<int>(t.scenarios.size()) - 1);
    const auto& [id, name] = t.scenarios[static_cast<size_t>(position)];
    t.scenario_pos = position;
    t.scenario_id = id;
    t.title = name;
    read_scenario(sv.db, id, t.scenario);
    load_step_list(sv, t, id);
    t.cues = read_cue_choices(sv.db);
    prepare_phrases(sv, t); // rendered while the user gets the tank ready
    reset_run_flags(t);
    write_setting(sv.db, settings::selected_development_id, id);
    cue_update(sv, t);
    save_run_state(sv, t);
    return true;
}

bool select_stored_scenario(const Services& sv, TimerState& t) {
    t.scenarios = read_scenario_list(sv.db);
    if (t.scenarios.empty()) return false;
    const std::int64_t id = read_setting(sv.db, settings::selected_development_id);
    return select_scenario(sv, t, position_of(t.scenarios, id));
}

bool select_scenario_by_id(const Services& sv, TimerState& t, std::int64_t id) {
    t.scenarios = read_scenario_list(sv.db);
    return select_scenario(sv, t, position_of(t.scenarios, id));
}

void show_no_active_scenario(const Services& sv, TimerState& t) {
    if (select_stored_scenario(sv, t)) return;
    t.steps.clear();
    t.scenarios.clear();
    clear_run_state(sv, t);
    t.flags.resume_pending = false; // nothing left to resume
    t.scenario_id = 0;
    t.scenario_pos = 0;
    t.title = "Aucun scénario actif";
    t.scenario = ScenarioRecord{};
    reset_run_flags(t);
    cue_update(sv, t);
}

void reload_scenario_record(const Services& sv, TimerState& t) {
    if (t.scenario_id == 0) {
        t.scenario = ScenarioRecord{};
        return;
    }
    read_scenario(sv.db, t.scenario_id, t.scenario);
}

void move_selection(const Services& sv, TimerState& t, int delta) {
    const int n = static_cast<int>(t.steps.size());
    if (n > 0) t.selected = ((t.selected + delta) % n + n) % n;
    save_run_state(sv, t);
}

void next_scenario(const Services& sv, TimerState& t, int delta) {
    const int count = static_cast<int>(t.scenarios.size());
    if (count < 2 || t.counting_down()) return;
    select_scenario(sv, t, ((t.scenario_pos + delta) % count + count) % count);
}

void start_or_pause(const Services& sv, TimerState& t) {
    if (t.running == t.selected)
        pause_running(sv, t);
    else
        start_selected(sv, t);
}

void start_selected(const Services& sv, TimerState& t) {
    const std::int64_t now = sv.clock.tick_ms();
    if (!t.has_step(t.selected)) return;
    if (t.counting_down() && !finish_if_due(sv, t, now)) {
        // Paused with the time of the last pass.
        if (t.has_step(t.running)) {
            RunStep& other = step_at(t, t.running);
            other.EndTick = 0;
            other.State = StepState::Paused;
        }
        t.running = -1;
    }
    RunStep& s = step_at(t, t.selected);
    if (s.RemainingSec <= 0 || s.finished()) s.RemainingSec = s.DurationSec;
    s.State = StepState::Running;
    s.EndTick = now + static_cast<std::int64_t>(s.RemainingSec) * 1000;
    t.running = t.selected;
    t.last_short_cue_sec = -999;
    t.end_cue_played = false;
    t.last_tick = 0;
    cue_update(sv, t);
    save_run_state(sv, t);
}

void pause_running(const Services& sv, TimerState& t) {
    const std::int64_t now = sv.clock.tick_ms();
    if (!t.counting_down()) return;
    if (finish_if_due(sv, t, now)) {
        cue_update(sv, t);
        return;
    }
    if (t.has_step(t.running)) {
        RunStep& s = step_at(t, t.running);
        s.RemainingSec = seconds_left(s.EndTick, now);
        s.EndTick = 0;
        s.State = StepState::Paused;
    }
    t.running = -1;
    cue_update(sv, t);
    save_run_state(sv, t);
}

void reset_step(const Services& sv, TimerState& t, int index) {
    if (t.has_step(index)) {
        RunStep& s = step_at(t, index);
        s.RemainingSec = s.DurationSec;
        s.EndTick = 0;
        s.State = StepState::Ready;
        if (t.running == index) t.running = -1;
    }
    cue_update(sv, t);
    save_run_state(sv, t);
}

void countdown_pass(const Services& sv, TimerState& t) {
    sleep_detection(sv, t);
    // Before the tick: the end's cues belong to the step still running.
    sound_cues(sv, t);
    tick(sv, t);
    cue_update(sv, t);
}

bool finish_running_if_due(const Services& sv, TimerState& t) {
    if (!finish_if_due(sv, t, sv.clock.tick_ms())) return false;
    cue_update(sv, t);
    return true;
}

bool apply_session_correction(const Services& sv, TimerState& t, int index, int seconds,
                              double temperature) {
    if (t.counting_down() || seconds < 1 || !t.has_step(index)) return false;
    RunStep& s = step_at(t, index);
    s.DurationSec = s.RemainingSec = seconds;
    s.EndTick = 0;
    s.State = StepState::Ready;
    s.SessionCorrected = seconds != s.NominalSec;
    s.CorrectedTempC = s.SessionCorrected ? temperature : 0.0;
    cue_update(sv, t);
    save_run_state(sv, t);
    return true;
}

bool report_sleep(const Services& sv, TimerState& t) {
    if (t.flags.slept_seconds <= 0) return false;
    show_status(sv, t,
                "L'ordinateur s'est mis en veille " + format_duration(t.flags.slept_seconds) +
                    " : le décompte a été rattrapé, vérifiez vos temps");
    t.flags.slept_seconds = 0;
    return true;
}

} // namespace tempiro
