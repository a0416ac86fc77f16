/*
 * Keeps the state behind the scenario management window and carries out the actions on the
 * selected scenario. ManagerState holds the rows, the selected index and the texts derived from
 * it; an action turns the index into a database id before it writes. Actions that leave the window
 * open then refill the list, so rows, selection and buttons follow the database. The buttons and
 * information text come from refresh_info alone, so code that moves the selection must call it.
 * The changed flag and load_id stay in the state until manager_result hands them out.
 */
#include "scenarios/manager.h"

#include <algorithm>

#include "base/values.h"
#include "scenarios/memo.h"
#include "scenarios/scenario_deps.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "seams/windows.h"
#include "storage/backups.h"
#include "storage/db.h"
#include "storage/scenario_reads.h"

namespace tempiro {

namespace {

// The pointer leads into st.scenarios and dangles once manager_refill clears that vector, so
// callers that write take the id out first. Null when the index is -1 or past the end.
const ScenarioRecord* selected_record(const ManagerState& st) {
    if (st.selected < 0 || st.selected >= static_cast<int>(st.scenarios.size())) return nullptr;
    return &st.scenarios[static_cast<size_t>(st.selected)];
}

// Starts from the "nothing selected" state and fills it in only once the selected row has been
// read, so a scenario gone from the database leaves an empty text and disabled buttons.
void refresh_info(Db& db, ManagerState& st) {
    st.info.clear();
    st.buttons_enabled = false;
    st.toggle_label = "Mettre de côté";
    const ScenarioRecord* row = selected_record(st);
    ScenarioRecord rec;
    // Read again by id instead of trusting the row in the list, so the text shows what the
    // database holds now.
    if (!row || !read_scenario(db, row->id, rec)) return;
    st.buttons_enabled = true;
    st.info = scenario_statistics_text(rec);
    if (rec.sequence_id >= 1)
        st.info += "Suite liée : " +
                   db.query_text("SELECT name FROM sequences WHERE id = ?", {rec.sequence_id}) +
                   " (modifier la suite la modifie ici aussi)\n";
    if (rec.active == 0) st.info += "Scénario mis de côté : absent de la liste S.\n";
    // The label names what the button will do, not the present state.
    st.toggle_label = rec.active != 0 ? "Mettre de côté" : "Réactiver";
}

bool set_active(Db& db, std::int64_t id, bool active) {
    return db.execute("UPDATE developments SET active = ? WHERE id = ?", {active ? 1 : 0, id});
}

// The copy of a scenario with its own steps, in one transaction; its id or 0.
std::int64_t copy_scenario(Db& db, std::int64_t id, const std::string& name) {
    Transaction t(db);
    if (!t.ok()) return 0;
    // The copy goes last in the order: with a highest sort_order of 7 it gets 8, and COALESCE
    // gives 1 on an empty table. Active is the literal 1, so the copy of a scenario that was set
    // aside is active. The last time, temperature, date and film count are not listed and take the
    // table's defaults, while the original time is carried over. A linked sequence is shared with
    // the original, not copied.
    if (!db.execute("INSERT INTO developments (name, sort_order, dev_time_id, sequence_id, active, "
                    "proc_kind, target_temp, temp_tol, notes, memo_orig_sec) SELECT ?, (SELECT "
                    "COALESCE(MAX(sort_order), 0) + 1 FROM developments), dev_time_id, "
                    "sequence_id, 1, proc_kind, target_temp, temp_tol, notes, memo_orig_sec FROM "
                    "developments WHERE id = ?",
                    {name, id}))
        return 0;
    // Taken before the steps are inserted, since that insert changes the last id.
    const std::int64_t copy = db.last_insert_id();
    if (copy < 1) return 0;
    // Positions are copied unchanged; ordering by position, then id, inserts steps that share a
    // position in their original order.
    if (!db.execute("INSERT INTO steps (development_id, position, label, duration_sec, agit_mode, "
                    "agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec, kind) SELECT ?, "
                    "position, label, duration_sec, agit_mode, agit_init_sec, agit_every_sec, "
                    "agit_dur_sec, agit_mid_sec, kind FROM steps WHERE development_id = ? ORDER "
                    "BY position, id",
                    {copy, id}))
        return 0;
    return t.commit() ? copy : 0;
}

} // namespace

ManagerRow manager_row(const ScenarioRecord& r) {
    return ManagerRow{r.name, r.active != 0 ? "actif" : "de côté",
                      r.proc_kind == ProcKind::Process ? "Procédé" : "Révélateur",
                      format_duration(r.total_sec), std::to_string(r.memo_films)};
}

// A fresh state has no previous selection, so the index fallback in manager_refill does not apply
// and an unknown select_id leaves nothing selected.
ManagerState open_manager_state(Db& db, std::int64_t select_id) {
    ManagerState st;
    manager_refill(db, st, select_id);
    return st;
}

void manager_refill(Db& db, ManagerState& st, std::int64_t select_id) {
    // Kept before the selection is reset, because the fallback below needs the old index.
    const int previous = st.selected;
    st.scenarios.clear();
    Stmt s(db, std::string(kScenarioSelect) + "ORDER BY d.active DESC, d.sort_order, d.name");
    while (s.step()) {
        ScenarioRecord rec;
        read_scenario_row(s, rec);
        st.scenarios.push_back(std::move(rec));
    }
    st.selected = -1;
    for (size_t i = 0; i < st.scenarios.size(); ++i)
        if (st.scenarios[i].id == select_id) st.selected = static_cast<int>(i);
    // Reached when select_id is not in the list. After index 4 of five rows is deleted, min(4, 3)
    // selects the new last row; after index 1 is deleted, 1 stays and is now the row that moved
    // up.
    if (st.selected < 0 && !st.scenarios.empty() && previous >= 0)
        st.selected = std::min(previous, static_cast<int>(st.scenarios.size()) - 1);
    refresh_info(db, st);
}

// An index outside the list becomes -1, which also disables the buttons through refresh_info.
void manager_select(Db& db, ManagerState& st, int row) {
    st.selected = row >= 0 && row < static_cast<int>(st.scenarios.size()) ? row : -1;
    refresh_info(db, st);
}

// 0 stands for no selection, which is why callers test for an id below 1.
std::int64_t manager_selected_id(const ManagerState& st) {
    const ScenarioRecord* r = selected_record(st);
    return r ? r->id : 0;
}

bool manager_load(Db& db, Dialogs& dialogs, ManagerState& st) {
    ScenarioRecord rec;
    const std::int64_t id = manager_selected_id(st);
    // The active state is read from the database, as the row in the list may be older.
    if (id < 1 || !read_scenario(db, id, rec)) return false;
    if (rec.active == 0) {
        if (dialogs.message("Charger", "Ce scénario est mis de côté. Le réactiver et le charger ?",
                            Buttons::YesNo, Icon::None) != Answer::Yes)
            return false;
        // Written before load_id is set: a refusal or a failed write returns false with load_id
        // untouched, so the window stays open and nothing is loaded.
        if (!set_active(db, id, true)) {
            fail(dialogs, "Charger", "Le scénario n'a pas pu être réactivé.");
            return false;
        }
        st.changed = true;
    }
    st.load_id = id;
    return true;
}

void manager_modify(Db& db, Windows& windows, ManagerState& st) {
    const std::int64_t id = manager_selected_id(st);
    if (id < 1) return;
    // The editor returns the id it saved, and that id is selected afterwards instead of the one
    // passed in. Below 1 there is nothing to show again and changed stays as it was.
    const std::int64_t saved = windows.open_editor(id);
    if (saved < 1) return;
    st.changed = true;
    manager_refill(db, st, saved);
}

void manager_duplicate(Db& db, Dialogs& dialogs, ManagerState& st) {
    const ScenarioRecord* rec = selected_record(st);
    if (!rec) return;
    const std::int64_t id = rec->id;
    const auto answer =
        dialogs.prompt("Dupliquer le scénario", "Nom de la copie :", rec->name + " (copie)");
    if (!answer) return;
    const std::string name = trim(*answer);
    if (name.empty()) return;
    // The name is compared without regard to case. The 0 excludes no scenario, so the original
    // counts too and its own name is refused for the copy.
    if (db.query_int("SELECT COUNT(*) FROM developments WHERE name = ? COLLATE NOCASE AND id <> ?",
                     {name, 0}) > 0) {
        warn(dialogs, "Dupliquer", "Un scénario porte déjà ce nom : « " + name + " ».");
        return;
    }
    const std::int64_t copy = copy_scenario(db, id, name);
    if (copy < 1) {
        fail(dialogs, "Dupliquer", "La copie n'a pas pu être créée.");
        return;
    }
    st.changed = true;
    manager_refill(db, st, copy);
}

// The steps run in a fixed order: question (with No as the default answer), backup, deletion,
// refill. Leaving at the question or at the backup changes nothing in the database.
void manager_delete(const ScenarioDeps& deps, ManagerState& st) {
    const ScenarioRecord* rec = selected_record(st);
    if (!rec) return;
    const std::int64_t id = rec->id;
    if (!ask_yes_no(deps.dialogs, "Supprimer le scénario",
                    "Supprimer définitivement le scénario :\n« " + rec->name +
                        " »\n\nSon mémo (temps, nombre de films, notes) sera perdu aussi.\nPour le "
                        "garder sans l'encombrer, utilisez plutôt « Mettre de côté ».\n\nUne "
                        "sauvegarde de la base est faite avant. Supprimer ?",
                    Icon::Warning, Answer::No))
        return;
    // The question promised a backup: no deletion without it.
    if (deps.backup_before("suppression scenario").empty()) {
        fail(deps.dialogs, "Supprimer le scénario",
             "La sauvegarde de la base n'a pas pu être faite : le scénario n'a pas été "
             "supprimé.");
        return;
    }
    // The scenario with its steps, or nothing (its saved run state follows
    // by its foreign key). The steps are named too: a file made by an older
    // version may not cascade them.
    Transaction t(deps.db);
    // The chain stops at the first failure, so the commit is tried only when both deletions ran,
    // and any failure ends in the rollback.
    if (!t.ok() || !deps.db.execute("DELETE FROM steps WHERE development_id = ?", {id}) ||
        !deps.db.execute("DELETE FROM developments WHERE id = ?", {id}) || !t.commit()) {
        t.rollback();
        fail(deps.dialogs, "Supprimer le scénario", "Le scénario n'a pas pu être supprimé.");
        // The scenario should still be there, so it is selected again by its id.
        manager_refill(deps.db, st, id);
        return;
    }
    st.changed = true;
    // No scenario has the id 0, so the refill falls back to the old index and selects a neighbour
    // of the deleted row.
    manager_refill(deps.db, st, 0);
}

void manager_toggle_active(Db& db, Dialogs& dialogs, ManagerState& st) {
    ScenarioRecord rec;
    const std::int64_t id = manager_selected_id(st);
    if (id < 1 || !read_scenario(db, id, rec)) return;
    if (set_active(db, id, rec.active == 0))
        st.changed = true;
    else
        fail(dialogs, rec.active == 0 ? "Réactiver" : "Mettre de côté",
             "Le scénario n'a pas pu être modifié.");
    // Runs after a failure too. The list puts active scenarios first, so the toggled row may move;
    // selecting by id follows it.
    manager_refill(db, st, id);
}

void manager_memo(Db& db, Windows& windows, ManagerState& st) {
    const std::int64_t id = manager_selected_id(st);
    if (id < 1) return;
    if (windows.open_memo(id)) st.changed = true;
    // Refills whatever the dialog returned; only the changed flag depends on its answer.
    manager_refill(db, st, id);
}

void manager_tools(Windows& windows) {
    windows.open_tools(false);
}

ManagerResult manager_result(const ManagerState& st) {
    return ManagerResult{st.load_id, st.changed};
}

} // namespace tempiro
