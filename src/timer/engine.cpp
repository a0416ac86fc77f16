#include "timer/engine.h"

#include <algorithm>

#include "base/values.h"
#include "seams/clock.h"
#include "seams/sounds.h"
#include "storage/db.h"
#include "storage/scenario_reads.h"
#include "storage/settings.h"
#include "timer/agitation.h"
#include "timer/completion.h"
#include "timer/run_state.h"
#include "timer/session.h"

namespace tempiro {

namespace {

RunStep& step_at(TimerEngine& t, int index) {
    return t.steps[static_cast<size_t>(index)];
}

int position_of(const ScenarioList& list, std::int64_t id) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].first == id) return static_cast<int>(i);
    return 0;
}

// The running step reached its end instant: finished, recorded, announced.
void finish_running(TimerSession& ctx) {
    TimerEngine& t = ctx.timer;
    const int i = t.running;
    RunStep& s = step_at(t, i);
    s.RemainingSec = 0;
    s.EndTick = 0;
    s.Finished = true;
    t.running = -1;
    // The next bath is what the next Space starts; the finished step stays
    // in the list, shown finished.
    t.selected = t.has_step(i + 1) ? i + 1 : i;
    // The record, the memo and the saved state: one transaction, one commit
    // (one disk flush per step end), and never one without the others.
    Transaction tx(ctx.db);
    bool written = tx.ok() && record_completion(ctx, i);
    if (!t.end_cue_played) {
        ctx.sounds.play_end();
        t.end_cue_played = true;
    }
    written = written && save_run_state(ctx) && tx.commit();
    if (!written) {
        tx.rollback();
        reload_scenario_record(ctx); // the memo as it stayed in the base
        show_status(ctx, "La fin de l'étape n'a pas pu être enregistrée dans la base");
    }
}

// A command may reach the running step after its end instant but before
// the pass that would finish it; it finishes first, as the pass would have.
bool finish_if_due(TimerSession& ctx, std::int64_t tick) {
    TimerEngine& t = ctx.timer;
    if (!t.has_step(t.running) || step_at(t, t.running).EndTick - tick > 0) return false;
    finish_running(ctx);
    return true;
}

// The tick stops while the machine sleeps and the boot clock does not: a
// drift of 3 s or more between them is a sleep, caught up on the end instant.
// (The local wall clock would also jump by an hour at a daylight-saving
// change and cut a running bath short.)
void sleep_detection(TimerSession& ctx) {
    TimerEngine& t = ctx.timer;
    if (!t.counting_down()) {
        t.last_tick = 0;
        return;
    }
    const std::int64_t tick = ctx.clock.tick_ms();
    const std::int64_t wall = ctx.clock.boot_s();
    if (t.last_tick > 0) {
        const std::int64_t drift = (wall - t.last_wall) - (tick - t.last_tick) / 1000;
        if (drift >= 3 && t.has_step(t.running)) {
            step_at(t, t.running).EndTick -= drift * 1000;
            ctx.slept_seconds += drift;
        }
    }
    t.last_tick = tick;
    t.last_wall = wall;
}

void tick(TimerSession& ctx) {
    TimerEngine& t = ctx.timer;
    const std::int64_t now = ctx.clock.tick_ms();
    if (!t.counting_down()) return;
    if (!t.has_step(t.running)) {
        t.running = -1;
        return;
    }
    RunStep& s = step_at(t, t.running);
    if (s.EndTick - now > 0) {
        s.RemainingSec = seconds_left(s.EndTick, now);
        if (s.RemainingSec >= 1 && s.RemainingSec <= 5 && s.RemainingSec != t.last_short_cue_sec) {
            ctx.sounds.play_short();
            t.last_short_cue_sec = s.RemainingSec;
        }
        return;
    }
    finish_running(ctx);
}

void reset_run_flags(TimerEngine& t) {
    t.selected = 0;
    t.running = -1;
    t.last_short_cue_sec = -999;
    t.end_cue_played = false;
}

} // namespace

int seconds_left(std::int64_t end_tick, std::int64_t tick) {
    const std::int64_t left = std::max<std::int64_t>(0, end_tick - tick);
    return static_cast<int>((left + 999) / 1000);
}

int load_step_list(TimerSession& ctx, std::int64_t scenario_id) {
    TimerEngine& t = ctx.timer;
    t.steps.clear();
    for (const StepDef& d : read_scenario_steps(ctx.db, scenario_id)) {
        RunStep r;
        r.Label = d.Label;
        r.DurationSec = r.RemainingSec = r.NominalSec = d.DurationSec;
        r.Agit = d.Agit;
        r.Kind = d.Kind;
        t.steps.push_back(std::move(r));
    }
    return static_cast<int>(t.steps.size());
}

bool select_scenario(TimerSession& ctx, int position) {
    TimerEngine& t = ctx.timer;
    if (t.scenarios.empty()) return false;
    position = std::clamp(position, 0, static_cast<int>(t.scenarios.size()) - 1);
    const auto& [id, name] = t.scenarios[static_cast<size_t>(position)];
    t.scenario_pos = position;
    t.scenario_id = id;
    t.title = name;
    read_scenario(ctx.db, id, t.scenario);
    load_step_list(ctx, id);
    reset_run_flags(t);
    write_setting(ctx.db, settings::selected_development_id, id);
    cue_update(ctx);
    save_run_state(ctx);
    return true;
}

bool select_stored_scenario(TimerSession& ctx) {
    TimerEngine& t = ctx.timer;
    t.scenarios = read_scenario_list(ctx.db);
    if (t.scenarios.empty()) return false;
    const std::int64_t id = read_setting(ctx.db, settings::selected_development_id);
    return select_scenario(ctx, position_of(t.scenarios, id));
}

bool select_scenario_by_id(TimerSession& ctx, std::int64_t id) {
    TimerEngine& t = ctx.timer;
    t.scenarios = read_scenario_list(ctx.db);
    return select_scenario(ctx, position_of(t.scenarios, id));
}

void show_no_active_scenario(TimerSession& ctx) {
    if (select_stored_scenario(ctx)) return;
    TimerEngine& t = ctx.timer;
    t.steps.clear();
    t.scenarios.clear();
    clear_run_state(ctx);
    ctx.resume_pending = false; // nothing left to resume
    t.scenario_id = 0;
    t.scenario_pos = 0;
    t.title = "Aucun scénario actif";
    t.scenario = ScenarioRecord{};
    reset_run_flags(t);
    cue_update(ctx);
}

void reload_scenario_record(TimerSession& ctx) {
    TimerEngine& t = ctx.timer;
    if (t.scenario_id == 0) {
        t.scenario = ScenarioRecord{};
        return;
    }
    read_scenario(ctx.db, t.scenario_id, t.scenario);
}

void move_selection(TimerSession& ctx, int delta) {
    TimerEngine& t = ctx.timer;
    const int n = static_cast<int>(t.steps.size());
    if (n > 0) t.selected = ((t.selected + delta) % n + n) % n;
    save_run_state(ctx);
}

void next_scenario(TimerSession& ctx, int delta) {
    TimerEngine& t = ctx.timer;
    const int count = static_cast<int>(t.scenarios.size());
    if (count < 2 || t.counting_down()) return;
    select_scenario(ctx, ((t.scenario_pos + delta) % count + count) % count);
}

void start_or_pause(TimerSession& ctx) {
    if (ctx.timer.running == ctx.timer.selected)
        pause_running(ctx);
    else
        start_selected(ctx);
}

void start_selected(TimerSession& ctx) {
    TimerEngine& t = ctx.timer;
    const std::int64_t now = ctx.clock.tick_ms();
    if (!t.has_step(t.selected)) return;
    if (t.counting_down() && !finish_if_due(ctx, now)) {
        // Paused with the time of the last pass.
        if (t.has_step(t.running)) step_at(t, t.running).EndTick = 0;
        t.running = -1;
    }
    RunStep& s = step_at(t, t.selected);
    if (s.RemainingSec <= 0 || s.Finished) {
        s.RemainingSec = s.DurationSec;
        s.Finished = false;
    }
    s.EndTick = now + static_cast<std::int64_t>(s.RemainingSec) * 1000;
    t.running = t.selected;
    t.last_short_cue_sec = -999;
    t.end_cue_played = false;
    t.last_tick = 0;
    cue_update(ctx);
    save_run_state(ctx);
}

void pause_running(TimerSession& ctx) {
    TimerEngine& t = ctx.timer;
    const std::int64_t now = ctx.clock.tick_ms();
    if (!t.counting_down()) return;
    if (finish_if_due(ctx, now)) {
        cue_update(ctx);
        return;
    }
    if (t.has_step(t.running)) {
        RunStep& s = step_at(t, t.running);
        s.RemainingSec = seconds_left(s.EndTick, now);
        s.EndTick = 0;
    }
    t.running = -1;
    cue_update(ctx);
    save_run_state(ctx);
}

void reset_step(TimerSession& ctx, int index) {
    TimerEngine& t = ctx.timer;
    if (t.has_step(index)) {
        RunStep& s = step_at(t, index);
        s.RemainingSec = s.DurationSec;
        s.EndTick = 0;
        s.Finished = false;
        if (t.running == index) t.running = -1;
    }
    cue_update(ctx);
    save_run_state(ctx);
}

void countdown_pass(TimerSession& ctx) {
    sleep_detection(ctx);
    tick(ctx);
    cue_update(ctx);
}

bool finish_running_if_due(TimerSession& ctx) {
    if (!finish_if_due(ctx, ctx.clock.tick_ms())) return false;
    cue_update(ctx);
    return true;
}

bool apply_session_correction(TimerSession& ctx, int index, int seconds, double temperature) {
    TimerEngine& t = ctx.timer;
    if (t.counting_down() || seconds < 1 || !t.has_step(index)) return false;
    RunStep& s = step_at(t, index);
    s.DurationSec = s.RemainingSec = seconds;
    s.EndTick = 0;
    s.Finished = false;
    s.SessionCorrected = seconds != s.NominalSec;
    s.CorrectedTempC = s.SessionCorrected ? temperature : 0.0;
    cue_update(ctx);
    save_run_state(ctx);
    return true;
}

bool report_sleep(TimerSession& ctx) {
    if (ctx.slept_seconds <= 0) return false;
    show_status(ctx, "L'ordinateur s'est mis en veille " + format_duration(ctx.slept_seconds) +
                         " : le décompte a été rattrapé, vérifiez vos temps");
    ctx.slept_seconds = 0;
    return true;
}

} // namespace tempiro
