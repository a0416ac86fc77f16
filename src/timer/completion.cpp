/*
 * Records the end of a step: a row in run_log, the scenario's memo when the step marks a developed
 * film, and the tank's films on the step's bottle. record_completion chooses the values by the
 * kind of process, writes them in one transaction and then refreshes the timer in memory.
 * chemical_kind names the chemical of the row from keywords in the folded label.
 */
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
    // A process runs at its target temperature, whatever was corrected in the session. Elsewhere a
    // corrected temperature of 0.0 stands for none, and the scenario's own is used.
    if (sc.proc_kind == ProcKind::Process) return sc.target_temp;
    if (step.SessionCorrected && step.CorrectedTempC != 0.0) return step.CorrectedTempC;
    return sc.temperature_c;
}

} // namespace

std::string fold_label(std::string_view text) {
    return fold_text(trim(text));
}

std::string chemical_kind(std::string_view label, int kind) {
    // The step's kind settles these two before the label is read.
    if (kind == KindDeveloper) return "developer";
    if (kind == KindPrewash) return "prewash";
    const std::string f = fold_label(label);
    // A label such as "Blanchiment-fixage" also contains "blanch" and "fix", so this test must
    // come before both of theirs.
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

bool record_completion(const Services& sv, TimerState& t, int index, std::int64_t now) {
    // With no scenario or no such step there is nothing to record. That counts as success, so the
    // caller reports no failure.
    if (t.scenario_id == 0 || !t.has_step(index)) return true;
    const RunStep& step = t.steps[static_cast<size_t>(index)];
    const ScenarioRecord& sc = t.scenario;
    const double temp = step_temperature(sc, step);

    int last_sec = 0, nominal_sec = 0;
    double memo_temp = 0.0;
    bool counts_a_film = false;
    if (sc.proc_kind == ProcKind::Process) {
        // A process counts its film when its last bath is done.
        counts_a_film = index == static_cast<int>(t.steps.size()) - 1;
        // The last and nominal seconds stay 0 for a process, so its memo is given a temperature
        // but no developing time.
        memo_temp = sc.target_temp;
    } else {
        counts_a_film = step.Kind == KindDeveloper;
        last_sec = step.DurationSec;
        nominal_sec = step.NominalSec;
        memo_temp = temp;
    }

    // The log row and the film it counts go in together.
    Transaction tx(sv.db);
    // The chain stops at the first refusal, so commit is reached only when every write before it
    // succeeded. memo_orig_sec is filled while it is still 0 and then kept, whereas the last time,
    // temperature and date are replaced with each film.
    const bool ok =
        tx.ok() &&
        sv.db.execute("INSERT INTO run_log (finished_at, scenario_id, scenario_name, step_label, "
                      "chem_kind, duration_sec, temp_c, developer, film, dilution, corrected) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {now, t.scenario_id, t.title, step.Label,
                       chemical_kind(step.Label, step.Kind), step.DurationSec, temp, sc.developer,
                       sc.film, sc.dilution, step.SessionCorrected ? 1 : 0}) &&
        (!counts_a_film ||
         sv.db.execute("UPDATE developments SET memo_last_sec = ?, memo_last_temp = ?, "
                       "memo_last_date = ?, memo_films = memo_films + 1, "
                       "memo_orig_sec = CASE WHEN memo_orig_sec = 0 THEN ? ELSE memo_orig_sec "
                       "END WHERE id = ?",
                       {last_sec, memo_temp, now, nominal_sec, t.scenario_id})) &&
        // The films of the tank go to the bottle of the step, with the rest
        // of the step end or not at all.
        count_step_bath(sv.db, sc, step.Bath, step.Label, now) && tx.commit();
    if (!ok) g_warning("step end not recorded: %s", sv.db.last_error().c_str());
    // Done after a refusal too, so that the record in memory is read again from what the database
    // holds.
    if (counts_a_film) reload_scenario_record(sv, t);
    // The next tank through the same bottles takes the time they now ask for.
    if (ok && step.Bath.bottle_id > 0) apply_bath_times(sv, t);
    return ok;
}

} // namespace tempiro
