/*
 * Composes the statistics text of a scenario and carries out the actions of the memo dialog on a
 * MemoState. open_memo_state reads the scenario and the bottle of its developer step; an action
 * then writes to the database first and brings the state into line afterwards. The statistics text
 * is derived from the record, so it has to be refreshed whenever the record's figures change.
 * st.note is the text being typed and st.record.memo_note the one last loaded or saved; memo_close
 * compares the two to decide whether to ask.
 */
#include "scenarios/memo.h"

#include <cmath>
#include <cstdio>

#include "base/ui_numbers.h"
#include "base/values.h"
#include "base/wall_time.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "storage/bottles.h"
#include "storage/db.h"
#include "storage/scenario_reads.h"

namespace tempiro {

namespace {

// "05/03/2026 à 14:07"; the value is already local wall time.
std::string memo_date(std::int64_t wall) {
    const WallParts p = wall_parts(wall);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d à %02d:%02d", p.day, p.month, p.year, p.hour,
                  p.minute);
    return buf;
}

// Difference from the original time in percent. With an original of 600 s, 660 s gives 60 * 100 /
// 600 = "+10 %", and 540 s gives -10, where the sign comes with the number. 601 s is about 0.17 %,
// under the half percent that would round to zero, so nothing is added. Without an original time
// there is nothing to compare with.
std::string deviation(std::int64_t last, std::int64_t orig) {
    if (orig <= 0) return {};
    const double p = static_cast<double>(last - orig) * 100.0 / static_cast<double>(orig);
    if (std::fabs(p) < 0.5) return {};
    return std::string(p > 0 ? "  (+" : "  (") + format_fixed(p, 0) + " % par rapport à l'origine)";
}

void refresh(MemoState& st) {
    st.statistics = scenario_statistics_text(st.record);
}

// The developer step's bottle: the count of films in reused stock is its.
void read_developer_bottle(Db& db, MemoState& st) {
    // Cleared first so that nothing from an earlier read survives when the developer step or its
    // bottle can no longer be found.
    st.developer_bottle = 0;
    st.bottle_name.clear();
    st.bottle_films = 0;
    st.one_shot = false;
    std::vector<StepDef> steps = read_scenario_steps(db, st.record.id);
    // Fills in the Bath of each step just read; the loop below depends on it.
    read_step_baths(db, st.record.id, steps);
    for (const StepDef& s : steps) {
        if (s.Kind != KindDeveloper) continue;
        // A chosen bottle takes precedence: the single-use mark counts only when no bottle is set.
        st.one_shot = s.Bath.bottle_id == 0 && s.Bath.one_shot;
        // A bottle id that can no longer be read leaves developer_bottle at 0, so the dialog shows
        // no bottle and memo_renew_developer refuses.
        if (auto b = s.Bath.bottle_id > 0 ? read_bottle(db, s.Bath.bottle_id) : std::nullopt) {
            st.developer_bottle = b->id;
            st.bottle_name = b->name;
            st.bottle_films = b->films;
        }
        // The first developer step decides; later ones are not looked at.
        return;
    }
}

// Reads the scenario back after a write; the free memo as last read stays
// the reference of the unsaved question.
void reread_keeping_note(Db& db, MemoState& st) {
    ScenarioRecord rec;
    // When the read fails, the state keeps the record it had.
    if (!read_scenario(db, st.record.id, rec)) return;
    rec.memo_note = st.record.memo_note;
    st.record = rec;
}

} // namespace

// A process shows its target temperature and notes, a development its film, developer and times. A
// value that is 0 or empty drops its part of the text instead of showing as zero; the line about
// the last development is there in both cases.
std::string scenario_statistics_text(const ScenarioRecord& r) {
    std::string out;
    if (r.proc_kind == ProcKind::Process) {
        out += "Procédé (suite seule, sans révélateur)\n";
        if (r.target_temp > 0) {
            out += "Température cible : " + format_temperature_ui(r.target_temp) + " °C";
            if (r.temp_tol > 0) out += " (± " + format_temperature_ui(r.temp_tol) + " °C)";
            out += "\n";
        }
        if (!r.notes.empty()) out += "Notes : " + r.notes + "\n";
    } else {
        out += r.film;
        // The trim removes the trailing space left when there is no dilution.
        if (!r.developer.empty()) out += " - " + trim(r.developer + " " + r.dilution);
        out += "\n";
        if (r.memo_orig_sec > 0)
            out += "Temps d'origine : " + format_duration(r.memo_orig_sec) + " (" +
                   format_temperature_ui(r.temperature_c) + " °C)\n";
        if (r.memo_last_sec > 0)
            out += "Dernier temps utilisé : " + format_duration(r.memo_last_sec) +
                   deviation(r.memo_last_sec, r.memo_orig_sec) + "\n";
    }
    // A date below 1 means that no development has been recorded, which is also the state after
    // memo_reset_statistics.
    if (r.memo_last_date < 1) {
        out += "Aucun développement terminé pour l'instant.\n";
    } else {
        out += "Dernier développement : " + memo_date(r.memo_last_date);
        if (r.memo_last_temp > 0) out += " à " + format_temperature_ui(r.memo_last_temp) + " °C";
        out += "\n";
    }
    return out;
}

std::optional<MemoState> open_memo_state(Db& db, std::int64_t scenario_id) {
    MemoState st;
    if (scenario_id < 1 || !read_scenario(db, scenario_id, st.record)) return std::nullopt;
    // The two texts start out equal, so closing the dialog without typing asks nothing.
    st.note = st.record.memo_note;
    read_developer_bottle(db, st);
    refresh(st);
    return st;
}

std::string memo_title(const MemoState& st) {
    return "Mémo : " + st.record.name;
}

std::string memo_films_text(const MemoState& st) {
    return "Films développés : " + std::to_string(st.record.memo_films);
}

// The order of the tests matters: a process has no line at all, and a bottle comes before the
// single-use text.
std::string memo_stock_text(const MemoState& st) {
    if (st.record.proc_kind == ProcKind::Process) return {};
    if (st.developer_bottle > 0)
        return "Films depuis le révélateur neuf : " + format_trimmed_ui(st.bottle_films, 2) +
               " (bouteille « " + st.bottle_name + " »)";
    if (st.one_shot) return "Bain de révélateur à usage unique";
    return "Aucune bouteille choisie pour le révélateur";
}

bool memo_change_films(Db& db, Dialogs& dialogs, MemoState& st, int delta) {
    ScenarioRecord rec;
    // Counts from the stored number, not the one on screen, so films added elsewhere since the
    // dialog opened are kept.
    if (!read_scenario(db, st.record.id, rec)) return false;
    // A stored 3 with a delta of -1 gives 2; a stored 0 with -1 stays at 0.
    std::int64_t films = rec.memo_films + delta;
    if (films < 0) films = 0;
    // The bottle's count has its own history, undone or added in the
    // bottle window.
    const bool written =
        db.execute("UPDATE developments SET memo_films = ? WHERE id = ?", {films, rec.id});
    if (written) st.changed = true;
    // Read back whether or not the write succeeded, so the dialog shows the stored count. Only
    // that field is taken over, which leaves the rest of the record and the note reference alone.
    if (read_scenario(db, rec.id, rec)) st.record.memo_films = rec.memo_films;
    refresh(st);
    if (!written) fail(dialogs, "Mémo", "Le nombre de films n'a pas pu être enregistré.");
    return written;
}

bool memo_reset_statistics(Db& db, Dialogs& dialogs, MemoState& st) {
    if (!ask_yes_no(dialogs, "Mémo",
                    "Remettre à zéro le nombre de films, le dernier temps, la température et la "
                    "date ?\n(Le temps d'origine et le mémo libre sont conservés.)",
                    Icon::Warning, Answer::No))
        return false;
    // memo_orig_sec and memo_note are left out on purpose of the question's promise: both are
    // kept.
    const bool written = db.execute("UPDATE developments SET memo_last_sec = 0, "
                                    "memo_last_temp = 0, memo_last_date = 0, memo_films = "
                                    "0 WHERE id = ?",
                                    {st.record.id});
    if (written) {
        st.changed = true;
        reread_keeping_note(db, st);
        refresh(st);
    } else {
        fail(dialogs, "Mémo", "Les statistiques n'ont pas pu être remises à zéro.");
    }
    return written;
}

bool memo_renew_developer(Db& db, Dialogs& dialogs, MemoState& st) {
    if (st.developer_bottle < 1) {
        warn(dialogs, "Mémo",
             "Choisissez d'abord la bouteille du révélateur dans l'éditeur du scénario (« Bain : "
             "»).");
        return false;
    }
    if (!ask_yes_no(dialogs, "Mémo",
                    "Révélateur neuf : recompter les films traités à partir de zéro ?\n(Les "
                    "statistiques du mémo sont conservées.)",
                    Icon::Question))
        return false;
    // A result above 0 means that the renewal was recorded.
    const bool written = renew_bottle(db, st.developer_bottle, local_wall_now()) > 0;
    // Runs after a failure too, so the count shown is the one the database has.
    read_developer_bottle(db, st);
    if (written) {
        st.changed = true;
        reread_keeping_note(db, st);
        refresh(st);
    } else {
        fail(dialogs, "Mémo", "Le compte du révélateur neuf n'a pas pu être enregistré.");
    }
    return written;
}

bool memo_save(Db& db, Dialogs& dialogs, MemoState& st) {
    if (!db.execute("UPDATE developments SET memo_note = ? WHERE id = ?",
                    {st.note, st.record.id})) {
        // The typed text stays in the dialog, still unsaved.
        fail(dialogs, "Mémo", "Le mémo libre n'a pas pu être enregistré.");
        return false;
    }
    // The reference moves only after a successful write. From then on memo_close sees no
    // difference; after a failure it still asks.
    st.record.memo_note = st.note;
    st.changed = true;
    return true;
}

bool memo_close(Db& db, Dialogs& dialogs, MemoState& st) {
    if (st.note == st.record.memo_note) return true;
    const Answer a = dialogs.message("Mémo", "Le mémo libre a été modifié. L'enregistrer ?",
                                     Buttons::YesNoCancel, Icon::None);
    // Yes closes only if the note was written, No drops the typed text, and any other answer keeps
    // the dialog open.
    if (a == Answer::Yes) return memo_save(db, dialogs, st);
    return a == Answer::No;
}

} // namespace tempiro
