/*
 * Saves a scenario in two stages and keeps the agitation proposed for new developer steps.
 * ask_before_saving checks the entries and puts the questions to the user; its answers travel in a
 * SaveDecision to write_saved_scenario, which builds the record and writes it with its steps,
 * baths and default agitation in one transaction. An empty decision stops the save before that
 * second stage. The default agitation is a setting of five numbers, and its formatter and parser
 * must agree on their order.
 */
#include "scenarios/scenario_save.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/values.h"
#include "scenarios/agitation_presets.h"
#include "scenarios/scenario_deps.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "storage/backups.h"
#include "storage/bottles.h"
#include "storage/db.h"
#include "storage/scenario_reads.h"
#include "storage/settings.h"

namespace tempiro {

namespace {

// No link is stored as NULL, not as 0, so the column never names a row that does not exist.
Param optional_link(std::int64_t id) {
    return id > 0 ? Param(id) : Param(nullptr);
}

// The process entries: nothing readable, a negative value or an absurd one
// gives 0.
double process_number(std::string_view text) {
    auto v = parse_loose_number(text);
    if (!v || !std::isfinite(*v) || *v < 0) return 0.0;
    return *v;
}

// Gives 0 when the list has no developer step.
int first_developer_seconds(const std::vector<StepDef>& steps) {
    for (const auto& s : steps)
        if (s.Kind == KindDeveloper) return s.DurationSec;
    return 0;
}

} // namespace

// Inserts when rec.id is 0 or less and updates otherwise, then writes the steps anew. Returns the
// scenario's id, or 0 on any failure; the commit is reached only when every statement ran.
std::int64_t write_scenario(Db& db, const ScenarioRecord& rec, const std::vector<StepDef>& steps,
                            std::int64_t replace_id) {
    Transaction t(db);
    if (!t.ok()) return 0;
    // The replaced scenario goes in the same transaction as the new one arrives. An id equal to
    // rec.id is left alone, because deleting it would leave the update below no row to change.
    if (replace_id > 0 && replace_id != rec.id) {
        if (!db.execute("DELETE FROM steps WHERE development_id = ?", {replace_id}) ||
            !db.execute("DELETE FROM developments WHERE id = ?", {replace_id}))
            return 0;
    }

    std::int64_t id = rec.id;
    if (id <= 0) {
        // A new scenario goes to the end: a highest order of 7 gives 8, an empty table gives 1.
        const std::int64_t order =
            db.query_int("SELECT COALESCE(MAX(sort_order), 0) + 1 FROM developments");
        if (!db.execute("INSERT INTO developments (name, sort_order, dev_time_id, sequence_id, "
                        "active, proc_kind, target_temp, temp_tol, notes, memo_orig_sec, "
                        "tank_films, film_format) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {rec.name, order, optional_link(rec.dev_time_id),
                         optional_link(rec.sequence_id), rec.active != 0,
                         stored_number(rec.proc_kind), rec.target_temp, rec.temp_tol, rec.notes,
                         rec.memo_orig_sec, rec.tank_films, rec.film_format}))
            return 0;
        id = db.last_insert_id();
        if (id < 1) return 0;
    } else {
        // The update leaves out sort_order and active, so a modified scenario keeps its place in
        // the list and stays set aside if it was. The count of changed rows is needed because an
        // UPDATE that matches no row is not an error in SQL.
        std::int64_t changed = 0;
        // A scenario that is gone cannot be updated: fail rather than write
        // steps for nothing.
        if (!db.execute_checked("UPDATE developments SET name = ?, dev_time_id = ?, "
                                "sequence_id = ?, proc_kind = ?, target_temp = ?, temp_tol = ?, "
                                "notes = ?, memo_orig_sec = ?, tank_films = ?, film_format = ? "
                                "WHERE id = ?",
                                {rec.name, optional_link(rec.dev_time_id),
                                 optional_link(rec.sequence_id), stored_number(rec.proc_kind),
                                 rec.target_temp, rec.temp_tol, rec.notes, rec.memo_orig_sec,
                                 rec.tank_films, rec.film_format, id},
                                &changed) ||
            changed == 0)
            return 0;
    }

    // The old steps are removed and all written again, not matched one by one, so step ids do not
    // survive a save.
    if (!db.execute("DELETE FROM steps WHERE development_id = ?", {id})) return 0;
    Stmt ins(db, "INSERT INTO steps (development_id, position, label, duration_sec, agit_mode, "
                 "agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec, kind) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const bool linked = rec.sequence_id > 0;
    int position = 1;
    // The position advances only for steps that are written, so the numbers have no gaps: in a
    // linked scenario, a developer step followed by three KindOther steps gives a single row at
    // position 1.
    for (const auto& s : steps) {
        if (linked && s.Kind == KindOther) continue; // they live in sequence_steps
        ins.reset();
        // Parameters count from 0. bind_step_columns starts at 2 and covers the seven columns from
        // label to agit_mid_sec, that is 2 to 8, which leaves 9 for the kind.
        ins.bind(0, id);
        ins.bind(1, position++);
        bind_step_columns(ins, 2, s);
        ins.bind(9, s.Kind);
        // A step the table refuses fails the save instead of vanishing.
        if (!ins.run()) return 0;
    }
    return t.commit() ? id : 0;
}

// Returns the message to show, or an empty text when both entries are acceptable. Either field may
// be left blank.
std::string process_entries_refusal(std::string_view target, std::string_view tolerance) {
    if (!trim(target).empty()) {
        const std::optional<double> t = parse_temperature(target);
        if (!t || !plausible_bath_temperature(*t))
            return "Température cible invalide : indiquez une valeur entre 10 et 45 °C, ou "
                   "laissez le champ vide.";
    }
    if (!trim(tolerance).empty()) {
        const std::optional<double> t = parse_loose_number(tolerance);
        // The range is tested in the positive and then negated so that a NaN, for which both
        // comparisons are false, is refused too.
        if (!t || !(*t >= 0 && *t <= kWidestToleranceC))
            return "Tolérance invalide : indiquez une valeur entre 0 et 5 °C, ou laissez le "
                   "champ vide.";
    }
    return {};
}

// The plain checks come before the questions, so nobody answers a question for a save that would
// be refused anyway. An empty result means refused or cancelled, and the caller must not write.
std::optional<SaveDecision> ask_before_saving(const ScenarioDeps& deps,
                                              const ScenarioSaveRequest& req) {
    Db& db = deps.db;
    const std::string name = trim(req.name);
    if (name.empty()) {
        warn(deps.dialogs, req.title, "Donnez un nom au scénario.");
        return std::nullopt;
    }
    if (req.steps.empty()) {
        warn(deps.dialogs, req.title, "La séquence est vide.");
        return std::nullopt;
    }
    if (req.process) {
        const std::string refusal = process_entries_refusal(req.target_temp, req.temp_tol);
        if (!refusal.empty()) {
            warn(deps.dialogs, req.title, refusal);
            return std::nullopt;
        }
    }

    std::int64_t same_name = 0;
    {
        Stmt s(db, "SELECT id FROM developments WHERE name = ?", {name});
        if (s.step()) same_name = s.int64(0);
    }
    SaveDecision decision;
    // A modified scenario may keep its own name but not take another's; only a new one may replace
    // its namesake, after a question whose default is No.
    if (req.editing_id > 0) {
        if (same_name > 0 && same_name != req.editing_id) {
            warn(deps.dialogs, req.title,
                 "Un autre scénario porte déjà le nom « " + name + " ». Choisissez un autre nom.");
            return std::nullopt;
        }
    } else if (same_name > 0) {
        if (!ask_yes_no(deps.dialogs, "Scénario existant",
                        "Un scénario nommé « " + name + " » existe déjà.\nLe remplacer ?",
                        Icon::Warning, Answer::No))
            return std::nullopt;
        // Only noted here: the deletion takes place in write_scenario, after the remaining
        // questions, so cancelling one of them leaves the old scenario in place.
        decision.replace_id = same_name;
    }

    if (!req.process && !req.stand_warning.empty() &&
        !ask_yes_no(deps.dialogs, "Temps d'1 heure : à vérifier",
                    req.stand_warning + "\n\nEnregistrer quand même ?", Icon::Warning))
        return std::nullopt;

    const auto sequence_id = sequence_decision_at_save(deps, req.steps, req.basis_sequence);
    // Tests whether there was an answer, not its value: a sequence id of 0 is a valid answer
    // meaning no link.
    if (!sequence_id) return std::nullopt;
    decision.sequence_id = *sequence_id;
    return decision;
}

std::int64_t write_saved_scenario(const ScenarioDeps& deps, const ScenarioSaveRequest& req,
                                  const SaveDecision& decision) {
    Db& db = deps.db;
    ScenarioRecord rec; // empty: active, everything else 0 or empty
    // Modifying starts from the stored record, so fields the request does not carry are kept, and
    // the id read with it makes write_scenario update instead of insert.
    const bool modifying = req.editing_id > 0 && read_scenario(db, req.editing_id, rec);
    // Both values are taken now because the code below overwrites them before comparing.
    const std::int64_t stored_line = rec.dev_time_id;
    const std::int64_t stored_reference = rec.memo_orig_sec;
    rec.name = trim(req.name);
    rec.sequence_id = decision.sequence_id;
    rec.tank_films = req.tank_films > 0 ? req.tank_films : 1;
    rec.film_format = req.film_format.empty() ? std::string("135-36") : req.film_format;
    // Each branch clears the fields of the other kind, so a scenario that changes kind keeps no
    // leftovers.
    if (req.process) {
        rec.proc_kind = ProcKind::Process;
        rec.dev_time_id = 0;
        rec.memo_orig_sec = 0;
        rec.target_temp = parse_temperature(req.target_temp).value_or(0.0);
        rec.temp_tol = process_number(req.temp_tol);
        rec.notes = trim(req.notes);
    } else {
        rec.proc_kind = ProcKind::Development;
        rec.target_temp = 0;
        rec.temp_tol = 0;
        rec.notes.clear();
        rec.dev_time_id = req.basis_line_id;
        // The reference time survives a modification that keeps the line.
        if (modifying && stored_line == req.basis_line_id && stored_reference >= 1)
            rec.memo_orig_sec = stored_reference;
        else
            rec.memo_orig_sec = first_developer_seconds(req.steps);
    }

    if (decision.replace_id > 0) deps.backup_before("remplacement scenario");
    // The scenario and the agitation remembered for the next developer step
    // are written together: a save is whole or not done at all.
    Transaction tx(db);
    // From here an id of 0 marks a failure: the later writes are skipped and the whole save is
    // rolled back.
    std::int64_t id = tx.ok() ? write_scenario(db, rec, req.steps, decision.replace_id) : 0;
    if (id != 0 && !req.process && !write_default_dev_agitation(db, req.steps)) id = 0;
    // Comes after write_scenario because a new scenario has no id before that.
    if (id != 0 && !write_step_baths(db, id, req.steps)) id = 0;
    if (id == 0 || !tx.commit()) {
        tx.rollback();
        fail(deps.dialogs, req.title, "Le scénario n'a pas pu être enregistré.");
        return 0;
    }
    return id;
}

// Returns 0 both when the user backs out and when the write fails; in the second case the error
// has already been shown.
std::int64_t save_scenario(const ScenarioDeps& deps, const ScenarioSaveRequest& req) {
    const std::optional<SaveDecision> decision = ask_before_saving(deps, req);
    return decision ? write_saved_scenario(deps, req, *decision) : 0;
}

// The order is mode, InitSec, EverySec, DurSec, MidSec, as parse_agitation_setting reads it.
// Values of 30, 60, 10 and 0 give ";30;60;10;0" after the mode's number.
std::string format_agitation_setting(const AgitationPlan& p) {
    return std::to_string(stored_number(p.Mode)) + ";" + std::to_string(p.InitSec) + ";" +
           std::to_string(p.EverySec) + ";" + std::to_string(p.DurSec) + ";" +
           std::to_string(p.MidSec);
}

AgitationPlan parse_agitation_setting(std::string_view value) {
    // Five fields need exactly four semicolons; anything else, an empty value included, gives the
    // one-minute preset.
    if (std::count(value.begin(), value.end(), ';') != 4) return preset_plan(PresetManualMinute);
    int fields[5] = {0, 0, 0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        // For "1;30;60;10;0" the first field ends at index 1 and the next starts at 2, ends at 4
        // and gives 30. The last has no closing semicolon, so it runs to the end of the text.
        size_t end = i < 4 ? value.find(';', start) : value.size();
        std::int64_t v = parse_setting_integer(value.substr(start, end - start));
        // Clamped before the cast, so a stored number too large for an int becomes the limit
        // instead of an unrelated value.
        fields[i] = static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
        start = end + 1;
    }
    AgitationPlan plan = AgitationPlan::make(agitation_mode_from(fields[0]), fields[1], fields[2],
                                             fields[3], fields[4]);
    // New developer steps never start from the ten-second burst: a stored
    // one reads as the one-minute burst.
    if (plan == preset_plan(PresetManualShort)) return preset_plan(PresetManualMinute);
    return plan;
}

AgitationPlan read_default_dev_agitation(Db& db) {
    return parse_agitation_setting(read_setting(db, settings::agit_dev_default));
}

// Stores the agitation of the first developer step. Without one there is nothing to remember and
// the result is still true, since false would make write_saved_scenario undo the whole save.
bool write_default_dev_agitation(Db& db, const std::vector<StepDef>& steps) {
    for (const auto& s : steps) {
        if (s.Kind != KindDeveloper) continue;
        const AgitationPlan& a = s.Agit;
        return write_setting(db, settings::agit_dev_default,
                             format_agitation_setting(AgitationPlan::make(
                                 a.Mode, a.InitSec, a.EverySec, a.DurSec, a.MidSec)));
    }
    return true;
}

} // namespace tempiro
