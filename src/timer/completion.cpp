#include "timer/completion.h"

#include <glib.h>

#include "base/text_fold.h"
#include "base/values.h"
#include "seams/clock.h"
#include "seams/services.h"
#include "storage/bottles.h"
#include "storage/db.h"
#include "timer/bottle_wear.h"
#include "timer/engine.h"
#include "timer/timer_state.h"

namespace tempiro {

namespace {

bool contains(const std::string& text, std::string_view word) {
    return text.find(word) != std::string::npos;
}

// The temperature a finished step ran at.
double step_temperature(const ScenarioRecord& sc, const RunStep& step) {
    if (sc.proc_kind == ProcKind::Process) return sc.target_temp;
    if (step.SessionCorrected && step.CorrectedTempC != 0.0) return step.CorrectedTempC;
    return sc.temperature_c;
}

} // namespace

std::string fold_label(std::string_view text) {
    return fold_text(trim(text));
}

std::string chemical_kind(std::string_view label, int kind) {
    if (kind == KindDeveloper) return "developer";
    if (kind == KindPrewash) return "prewash";
    const std::string f = fold_label(label);
    if (contains(f, "blix") || contains(f, "blanchiment-fix")) return "blix";
    if (contains(f, "blanch") || contains(f, "bleach")) return "bleach";
    if (contains(f, "fix")) return "fixer";
    if (contains(f, "arret") || contains(f, "stop")) return "stop";
    if (contains(f, "rincage") || contains(f, "lavage") || contains(f, "wash")) return "wash";
    if (contains(f, "mouillant") || contains(f, "wetting")) return "wetting";
    return "other";
}

bool record_completion(const Services& sv, TimerState& t, int index) {
    return record_completion(sv, t, index, sv.clock.wall());
}

std::optional<StepEnd> step_end_of(const TimerState& t, int index, std::int64_t finished_at) {
    if (t.scenario_id == 0 || !t.has_step(index)) return std::nullopt;
    const RunStep& step = t.steps[static_cast<size_t>(index)];
    const ScenarioRecord& sc = t.scenario;
    StepEnd e;
    e.finished_at = finished_at;
    e.scenario_id = t.scenario_id;
    e.scenario_name = t.title;
    e.step_label = step.Label;
    e.chem_kind = chemical_kind(step.Label, step.Kind);
    e.duration_sec = step.DurationSec;
    e.temp_c = step_temperature(sc, step);
    e.developer = sc.developer;
    e.film = sc.film;
    e.dilution = sc.dilution;
    e.corrected = step.SessionCorrected;
    e.bottle_id = step.Bath.bottle_id;
    e.tank_films = sc.tank_films;
    e.film_format = sc.film_format;
    e.pushed = pushed_line(sc.iso);
    if (sc.proc_kind == ProcKind::Process) {
        // A process counts its film when its last bath is done.
        e.counts_film = index == static_cast<int>(t.steps.size()) - 1;
        e.memo_temp = sc.target_temp;
    } else {
        e.counts_film = step.Kind == KindDeveloper;
        e.last_sec = step.DurationSec;
        e.nominal_sec = step.NominalSec;
        e.memo_temp = e.temp_c;
    }
    return e;
}

bool record_completion(Db& db, const StepEnd& e) {
    // The log row and the film it counts go in together.
    Transaction tx(db);
    const bool ok =
        tx.ok() &&
        db.execute("INSERT INTO run_log (finished_at, scenario_id, scenario_name, step_label, "
                   "chem_kind, duration_sec, temp_c, developer, film, dilution, corrected) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {e.finished_at, e.scenario_id, e.scenario_name, e.step_label, e.chem_kind,
                    e.duration_sec, e.temp_c, e.developer, e.film, e.dilution,
                    e.corrected ? 1 : 0}) &&
        (!e.counts_film ||
         db.execute("UPDATE developments SET memo_last_sec = ?, memo_last_temp = ?, "
                    "memo_last_date = ?, memo_films = memo_films + 1, "
                    "memo_orig_sec = CASE WHEN memo_orig_sec = 0 THEN ? ELSE memo_orig_sec "
                    "END WHERE id = ?",
                    {e.last_sec, e.memo_temp, e.finished_at, e.nominal_sec, e.scenario_id})) &&
        // The films of the tank go to the bottle of the step, with the rest
        // of the step end or not at all.
        count_bath_use(db, BathUse{e.bottle_id, e.tank_films, e.film_format, e.scenario_id,
                                   e.scenario_name, e.step_label, e.pushed, e.finished_at}) &&
        tx.commit();
    if (!ok) g_warning("step end not recorded: %s", db.last_error().c_str());
    return ok;
}

bool record_completion(const Services& sv, TimerState& t, int index, std::int64_t now) {
    const std::optional<StepEnd> end = step_end_of(t, index, now);
    if (!end) return true;
    const bool ok = record_completion(sv.db, *end);
    if (end->counts_film) reload_scenario_record(sv, t);
    // The next tank through the same bottles takes the time they now ask for.
    if (ok && end->bottle_id > 0) apply_bath_times(sv, t);
    return ok;
}

} // namespace tempiro
