/*
 * Builds the bath notice of a scenario and the question asked before one of its steps starts. The
 * notice goes through the caller's cache: a key is made from the scenario's fields, the day and a
 * signature of the bath tables, and the steps are read and their wear computed only when that key
 * is new. The question reads no database, only the alarm text already held by the timer's step.
 */
#include "knowledge/bottle_rules.h"

#include <vector>

#include "base/values.h"
#include "base/wall_time.h"

#include "knowledge/correction.h"
#include "storage/bottles.h"
#include "storage/db.h"
#include "storage/scenario_reads.h"
#include "timer/bottle_wear.h"
#include "timer/timer_state.h"

namespace tempiro {

namespace {

// What changes the notice without changing the scenario's record: a count,
// an undo, a bottle edited, a step given another bath.
std::string bath_signature(Db& db, std::int64_t scenario_id) {
    // SUM and MAX give NULL over no rows, and one NULL would turn the whole concatenation into
    // NULL, hence each COALESCE.
    return db.query_text(
        "SELECT (SELECT COUNT(*) || '.' || COALESCE(MAX(id), 0) || '.' || COALESCE(SUM(undone), "
        "0) FROM bottle_uses) || '/' || (SELECT COUNT(*) || '.' || COALESCE(SUM(volume_ml + "
        "mixed_at + storage + capacity_films + last_clear_sec + fresh_clear_sec + spent + "
        "retired_at), 0) FROM bottles) || '/' || (SELECT COUNT(*) || '.' || "
        "COALESCE(SUM(COALESCE(bottle_id, 0) + one_shot + one_shot_ml + position), 0) FROM "
        "step_baths WHERE development_id = ?) || '/' || (SELECT COUNT(*) FROM bath_rules)",
        {scenario_id});
}

} // namespace

std::string bath_notice(Db& db, const ScenarioRecord* scenario, StockNoticeCache& cache) {
    return bath_notice(db, scenario, cache, local_wall_now());
}

std::string bath_notice(Db& db, const ScenarioRecord* scenario, StockNoticeCache& cache,
                        std::int64_t now) {
    if (!scenario || scenario->id < 1 || scenario->proc_kind == ProcKind::Process) return {};
    // now / 86400 numbers the day: 86399 gives 0 and 86400 gives 1, so the text is computed again
    // after midnight.
    std::string key = std::to_string(scenario->id) + "/" + std::to_string(scenario->memo_films) +
                      "/" + std::to_string(scenario->dev_time_id) + "/" + scenario->dilution + "/" +
                      format_trimmed(scenario->tank_films, 3) + "/" + scenario->film_format + "/" +
                      std::to_string(now / 86400) + "/" + bath_signature(db, scenario->id);
    if (cache.valid && cache.key == key) return cache.text;

    std::string alarm, developer_basis, other_basis;
    std::vector<StepDef> steps = read_scenario_steps(db, scenario->id);
    read_step_baths(db, scenario->id, steps);
    for (const StepDef& s : steps) {
        if (!s.Bath.said()) continue;
        const BathWear w = step_bath_wear(db, *scenario, s.Bath, s.Kind, s.DurationSec, now);
        if (alarm.empty() && !w.alarm.empty()) alarm = w.alarm;
        if (s.Kind == KindDeveloper && developer_basis.empty()) developer_basis = w.basis;
        if (other_basis.empty()) other_basis = w.basis;
    }
    cache.key = std::move(key);
    cache.warning = !alarm.empty();
    // The first alarm in step order outranks everything. Without one, the developer's basis wins
    // even when an earlier prewash gave its own.
    cache.text = !alarm.empty() ? alarm : !developer_basis.empty() ? developer_basis : other_basis;
    cache.valid = true;
    return cache.text;
}

std::string bath_start_question(const TimerState& t, int index) {
    // Must come before the indexing: a negative index cast to size_t would become a huge one.
    if (!t.has_step(index)) return {};
    const RunStep& s = t.steps[static_cast<size_t>(index)];
    if (s.BathAlarm.empty()) return {};
    return s.BathAlarm + "\n\nDémarrer l'étape « " + s.Label + " » quand même ?";
}

} // namespace tempiro
