/*
 * Checks the scenario manager's functions against a real database, with scripted dialogs and
 * windows in place of a user. A ManagerState is opened from the database and the timer's scenario
 * id, a row is selected, and a function then acts on that selection. The tests look at the state,
 * at the table rows and at what manager_result hands back. A dialog's answer must be scripted
 * before the call that asks for it. The last two tests start one level higher: the main window's
 * command runs the same functions, and the timer's current scenario is checked afterwards.
 */
#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/context.h"
#include "lines_fixture.h"
#include "scenarios/manager.h"
#include "scenarios/memo.h"
#include "scenarios/scenario_deps.h"
#include "storage/scenario_reads.h"
#include "timer/engine.h"

namespace tempiro::test {
namespace {

// Joins the five displayed columns into one string, so that a failed comparison prints the whole
// row. The values go through manager_row, so the test sees displayed text such as "28:30" and not
// a number of seconds.
std::string cells(const ScenarioRecord& rec) {
    const ManagerRow r = manager_row(rec);
    return r.name + "|" + r.state + "|" + r.nature + "|" + r.duration + "|" + r.films;
}

// Adds three scenarios to the example one, which makes four rows in developments. Their sort_order
// values matter: aside gets 1, process 20, and linked keeps the 10 written by add_scenario.
// Changing them changes the expected list orders and the 21 expected for a duplicate.
struct Manager : LinesFixture {
    AppContext ctx{sv};      // the keys of the main window open it
    std::int64_t sample = 1; // "Développement N&B (exemple)", written at first start
    std::int64_t linked = 0, aside = 0, process = 0;

    void SetUp() override {
        LinesFixture::SetUp();
        linked = add_scenario("HP5 1+1", kSimple, {developer(780)});
        link_line(linked, hp5_11);
        aside = add_scenario("Ancien Tri-X", 0, {developer(600)});
        // The order 1 is lower than that of linked, so finding this scenario last in the list
        // shows that the active flag counts before sort_order.
        db.execute("UPDATE developments SET active = 0, sort_order = 1 WHERE id = ?", {aside});
        process = add_scenario("C-41", 2, {});
        db.execute("UPDATE developments SET proc_kind = 1, sort_order = 20, memo_films = 5 "
                   "WHERE id = ?",
                   {process});
    }

    std::vector<std::string> names(const ManagerState& st) {
        std::vector<std::string> out;
        for (const auto& r : st.scenarios)
            out.push_back(r.name);
        return out;
    }
    // Gives the index in the state's own list, or -1 for an absent id, the same value that
    // selected holds when nothing is selected. Look the row up again after an action that moves or
    // removes rows.
    int row(const ManagerState& st, std::int64_t id) {
        for (size_t i = 0; i < st.scenarios.size(); ++i)
            if (st.scenarios[i].id == id) return static_cast<int>(i);
        return -1;
    }
    // Selects by hand because opening selects the timer's scenario, and a fresh timer has none.
    ManagerState open_on(std::int64_t id) {
        ManagerState st = open_manager_state(db, ctx.timer.scenario_id);
        manager_select(db, st, row(st, id));
        return st;
    }
    std::int64_t active(std::int64_t id) {
        return db.query_int("SELECT active FROM developments WHERE id = ?", {id});
    }
};

TEST_F(Manager, ListsActiveScenariosFirstWithTheirFiveColumns) {
    ManagerState st = open_manager_state(db, ctx.timer.scenario_id);
    EXPECT_EQ(names(st), (std::vector<std::string>{"Développement N&B (exemple)", "HP5 1+1", "C-41",
                                                   "Ancien Tri-X"}));
    // 28:30 is 1710 s: 780 s from the scenario's own developer step and 930 s from the sequence it
    // links to.
    EXPECT_EQ(cells(st.scenarios[1]), "HP5 1+1|actif|Révélateur|28:30|0")
        << "the duration counts the linked sequence's steps";
    // This scenario has no steps of its own, so the 16:30 comes entirely from sequence 2. The 5 is
    // its memo_films.
    EXPECT_EQ(cells(st.scenarios[2]), "C-41|actif|Procédé|16:30|5");
    EXPECT_EQ(cells(st.scenarios[3]), "Ancien Tri-X|de côté|Révélateur|10:00|0");
    EXPECT_FALSE(st.changed);
}

TEST_F(Manager, InformationTextAndButtonsFollowTheSelection) {
    ManagerState st = open_manager_state(db, ctx.timer.scenario_id);
    EXPECT_EQ(st.selected, -1) << "the ctx.timer has no scenario yet";
    EXPECT_FALSE(st.buttons_enabled);
    EXPECT_EQ(st.info, "");

    manager_select(db, st, row(st, linked));
    EXPECT_TRUE(st.buttons_enabled);
    EXPECT_EQ(st.info,
              "HP5+ - D76 1+1\nAucun développement terminé pour l'instant.\nSuite liée : " +
                  std::string(kSimpleName) + " (modifier la suite la modifie ici aussi)\n");
    EXPECT_EQ(st.toggle_label, "Mettre de côté");

    manager_select(db, st, row(st, aside));
    // No film and developer line is linked to this scenario, so the first line of the text is
    // empty and the string starts with a newline.
    EXPECT_EQ(st.info, "\nAucun développement terminé pour l'instant.\nScénario mis de côté : "
                       "absent de la liste S.\n");
    EXPECT_EQ(st.toggle_label, "Réactiver");

    // Deleted meanwhile: the buttons go off and "Charger" does nothing.
    db.execute("DELETE FROM developments WHERE id = ?", {aside});
    // The list in st still holds the deleted row, so the index itself is valid. The missing
    // scenario shows only because the selection reads the database again.
    manager_select(db, st, st.selected);
    EXPECT_FALSE(st.buttons_enabled);
    EXPECT_FALSE(manager_load(db, dialogs, st));

    // The ctx.timer's scenario is selected at opening.
    ASSERT_TRUE(select_scenario_by_id(ctx.sv, ctx.timer, process));
    EXPECT_EQ(manager_selected_id(open_manager_state(db, ctx.timer.scenario_id)), process);
}

TEST_F(Manager, LoadingAScenarioSetAsideAsksToReactivateIt) {
    ManagerState st = open_on(aside);
    const char* question = "Ce scénario est mis de côté. Le réactiver et le charger ?";
    dialogs.expect("Charger", question, Answer::No, Buttons::YesNo, Icon::None);
    EXPECT_FALSE(manager_load(db, dialogs, st));
    // A question closed with its window button refuses too.
    dialogs.expect("Charger", question, Answer::No, Buttons::YesNo, Icon::None);
    EXPECT_FALSE(manager_load(db, dialogs, st));
    EXPECT_EQ(active(aside), 0);
    EXPECT_FALSE(st.changed);

    dialogs.expect("Charger", question, Answer::Yes, Buttons::YesNo, Icon::None);
    EXPECT_TRUE(manager_load(db, dialogs, st));
    EXPECT_EQ(active(aside), 1);
    EXPECT_EQ(manager_result(st).scenario_id, aside);
    // Reactivating wrote to the database, so changed comes back true together with the id. Loading
    // a scenario that is already active, as below, returns its id with changed still false.
    EXPECT_TRUE(manager_result(st).changed);

    ManagerState other = open_on(linked);
    EXPECT_TRUE(manager_load(db, dialogs, other));
    EXPECT_EQ(manager_result(other).scenario_id, linked);
    EXPECT_FALSE(manager_result(other).changed);
}

// The comparison ignores letter case here, whereas save_scenario accepts "mon scénario" beside
// "Mon scénario". After the warning the function gives up; it does not prompt a second time.
TEST_F(Manager, DuplicateRefusesANameThatDiffersOnlyInCase) {
    ManagerState st = open_on(linked);
    dialogs.expect_prompt("Dupliquer le scénario", "Nom de la copie :", "hp5 1+1")
        .expect("Dupliquer", "Un scénario porte déjà ce nom : « hp5 1+1 ».", Answer::Ok,
                Buttons::Ok, Icon::Warning);
    manager_duplicate(db, dialogs, st);
    EXPECT_EQ(dialogs.proposals.back(), "HP5 1+1 (copie)");
    EXPECT_EQ(count("developments"), 4);
    EXPECT_FALSE(st.changed);

    // An empty answer or a closed prompt does nothing.
    dialogs.expect_prompt("Dupliquer le scénario", "Nom de la copie :", "   ")
        .expect_prompt("Dupliquer le scénario", "Nom de la copie :", std::nullopt);
    // An answer of three spaces counts as empty once trimmed. Neither call leads to a warning.
    manager_duplicate(db, dialogs, st);
    manager_duplicate(db, dialogs, st);
    EXPECT_EQ(count("developments"), 4);
}

// The copy keeps the link, the line, the steps and the 780 s reference time, while its film count
// and note start again from nothing. The memo is filled beforehand because an empty one could not
// show the difference.
TEST_F(Manager, DuplicateCopiesTheScenarioWithAFreshMemo) {
    db.execute("UPDATE developments SET memo_orig_sec = 780, memo_films = 3, memo_note = "
               "'dense' WHERE id = ?",
               {linked});
    ManagerState st = open_on(linked);
    dialogs.expect_prompt("Dupliquer le scénario", "Nom de la copie :", "  HP5 poussé ");
    manager_duplicate(db, dialogs, st);
    const std::int64_t copy = manager_selected_id(st);
    // process was the last scenario inserted by SetUp, so a greater id proves that the selection
    // moved to the new row.
    ASSERT_GT(copy, process);
    EXPECT_TRUE(st.changed);
    ScenarioRecord rec;
    ASSERT_TRUE(read_scenario(db, copy, rec));
    EXPECT_EQ(rec.name, "HP5 poussé");
    EXPECT_EQ(rec.active, 1);
    EXPECT_EQ(rec.sequence_id, kSimple);
    EXPECT_EQ(rec.dev_time_id, hp5_11);
    EXPECT_EQ(rec.memo_orig_sec, 780);
    EXPECT_EQ(rec.memo_films, 0);
    EXPECT_EQ(rec.memo_note, "");
    EXPECT_EQ(steps_text(stored_steps(copy)), steps_text(stored_steps(linked)));
    // One more than the highest sort_order in the table, the 20 of process.
    EXPECT_EQ(db.query_int("SELECT sort_order FROM developments WHERE id = ?", {copy}), 21);
    // Placed last among the active ones.
    EXPECT_EQ(names(st)[3], "HP5 poussé");
}

// Two refusals come first and must leave no backup behind: the copy of the database is made only
// once the answer is Yes.
TEST_F(Manager, DeleteTakesABackupAndSelectsTheNextRow) {
    ManagerState st = open_on(linked);
    const std::string question =
        "Supprimer définitivement le scénario :\n« HP5 1+1 »\n\nSon mémo (temps, nombre de films, "
        "notes) sera perdu aussi.\nPour le garder sans l'encombrer, utilisez plutôt « Mettre de "
        "côté ».\n\nUne sauvegarde de la base est faite avant. Supprimer ?";
    dialogs.expect("Supprimer le scénario", question, Answer::No, Buttons::YesNo, Icon::Warning)
        .with_default(Answer::No);
    manager_delete(ScenarioDeps(sv, places), st);
    dialogs.expect("Supprimer le scénario", question, Answer::No, Buttons::YesNo, Icon::Warning);
    manager_delete(ScenarioDeps(sv, places), st);
    EXPECT_EQ(count("developments"), 4);
    EXPECT_TRUE(automatic_backups().empty());

    dialogs.expect("Supprimer le scénario", question, Answer::Yes, Buttons::YesNo, Icon::Warning);
    manager_delete(ScenarioDeps(sv, places), st);
    EXPECT_EQ(count("developments"), 3);
    EXPECT_TRUE(stored_steps(linked).empty());
    ASSERT_EQ(automatic_backups().size(), 1u);
    EXPECT_NE(automatic_backups()[0].find("suppression_scenario"), std::string::npos);
    EXPECT_TRUE(st.changed);
    // The rows were the example, HP5 1+1, C-41 and Ancien Tri-X. Without row 1, C-41 moves up to
    // index 1 and takes the selection.
    EXPECT_EQ(manager_selected_id(st), process) << "the row at the same index";
    EXPECT_EQ(count("sequences"), 3) << "the sequence is not touched";

    // The last row deleted: the previous one takes the selection.
    manager_select(db, st, row(st, aside));
    dialogs.expect_any("Supprimer le scénario", Answer::Yes, Buttons::YesNo, Icon::Warning);
    manager_delete(ScenarioDeps(sv, places), st);
    EXPECT_EQ(manager_selected_id(st), process);
}

// The row changes place between the two calls. The second one reaches the right scenario because
// the selection follows the id, not the old index.
TEST_F(Manager, SetAsideAndReactivate) {
    ManagerState st = open_on(linked);
    manager_toggle_active(db, dialogs, st);
    EXPECT_EQ(active(linked), 0);
    EXPECT_TRUE(st.changed);
    EXPECT_EQ(manager_selected_id(st), linked);
    EXPECT_EQ(st.toggle_label, "Réactiver");
    // Among the inactive rows its sort_order of 10 puts it after aside, which has 1.
    EXPECT_EQ(names(st).back(), "HP5 1+1") << "now among those set aside";
    manager_toggle_active(db, dialogs, st);
    EXPECT_EQ(active(linked), 1);
    EXPECT_EQ(st.toggle_label, "Mettre de côté");
}

TEST_F(Manager, ModifyAndMemoGoThroughTheirWindows) {
    ManagerState st = open_on(linked);
    manager_modify(db, windows, st);
    EXPECT_FALSE(st.changed) << "the editor saved nothing";
    // A scenario id stands for an editor closed after saving. The manager then marks itself
    // changed and keeps that scenario selected.
    windows.editor_result = linked;
    manager_modify(db, windows, st);
    EXPECT_TRUE(st.changed);
    EXPECT_EQ(manager_selected_id(st), linked);

    ManagerState memo = open_on(process);
    manager_memo(db, windows, memo);
    EXPECT_FALSE(memo.changed);
    windows.memo_result = true;
    // Runs while the scripted memo window is open. The films column can go from 5 to 6 only if the
    // manager reads the row again after the window closes.
    windows.on_open = [this] {
        db.execute("UPDATE developments SET memo_films = 6 WHERE id = ?", {process});
    };
    manager_memo(db, windows, memo);
    EXPECT_TRUE(memo.changed);
    EXPECT_EQ(manager_row(memo.scenarios[static_cast<size_t>(memo.selected)]).films, "6");
    windows.on_open = nullptr;
    manager_tools(windows);
    EXPECT_EQ(windows.opened,
              (std::vector<std::string>{"editor(" + std::to_string(linked) + ")",
                                        "editor(" + std::to_string(linked) + ")",
                                        "memo(" + std::to_string(process) + ")",
                                        "memo(" + std::to_string(process) + ")", "tools"}));
}

// The key G entry with the manager's real behaviour behind the window.
struct ManagerFromMain : Manager {
    // Lets user act in place of the person at the window. The hook opens a state on the timer's
    // scenario, passes it to user and stores manager_result where dispatch_command finds the
    // window's answer. user is captured by value, and the hook is cleared afterwards so that a
    // later window does not replay it.
    void run(const std::function<void(ManagerState&)>& user) {
        windows.on_open = [this, user] {
            ManagerState st = open_manager_state(db, ctx.timer.scenario_id);
            user(st);
            windows.manager_result = manager_result(st);
        };
        dispatch_command(ctx, CmdManager);
        windows.on_open = nullptr;
    }
};

TEST_F(ManagerFromMain, DeletingTheLastActiveScenarioLeavesNoActiveScenario) {
    // The other scenarios stay in the table but set aside. Once linked is deleted, nothing is left
    // that could become current, and the timer is emptied.
    db.execute("UPDATE developments SET active = 0 WHERE id <> ?", {linked});
    ASSERT_TRUE(select_scenario_by_id(ctx.sv, ctx.timer, linked));
    run([this](ManagerState& st) {
        EXPECT_EQ(manager_selected_id(st), linked);
        dialogs.expect_any("Supprimer le scénario", Answer::Yes, Buttons::YesNo, Icon::Warning);
        manager_delete(ScenarioDeps(sv, places), st);
    });
    EXPECT_EQ(ctx.timer.scenario_id, 0);
    EXPECT_EQ(ctx.timer.title, "Aucun scénario actif");
    EXPECT_TRUE(ctx.timer.steps.empty());
}

TEST_F(ManagerFromMain, SettingAsideTheCurrentScenarioMakesTheFirstActiveOneCurrent) {
    ASSERT_TRUE(select_scenario_by_id(ctx.sv, ctx.timer, linked));
    run([this](ManagerState& st) { manager_toggle_active(db, dialogs, st); });
    // With linked set aside, the example scenario comes first among the active ones, ahead of
    // process.
    EXPECT_EQ(ctx.timer.scenario_id, sample);

    // "Charger" makes the loaded scenario current, reactivated.
    run([this](ManagerState& st) {
        // The manager opens on the example scenario this time, the current one since the first
        // run, so the row to load has to be selected.
        manager_select(db, st, row(st, aside));
        dialogs.expect_any("Charger", Answer::Yes, Buttons::YesNo, Icon::None);
        EXPECT_TRUE(manager_load(db, dialogs, st));
    });
    EXPECT_EQ(ctx.timer.scenario_id, aside);
    EXPECT_EQ(ctx.timer.title, "Ancien Tri-X");
}

} // namespace
} // namespace tempiro::test
