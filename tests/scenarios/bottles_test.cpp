// The bottle window's behaviour, the bath of each step chosen in the
// editor, and the question asked before a spent bath is started.
#include <gtest/gtest.h>

#include "app/commands.h"
#include "base/text_file.h"
#include "csv/bath_rules_file.h"
#include "lines_fixture.h"
#include "scenarios/bottles.h"
#include "scenarios/editor.h"
#include "scenarios/scenario_deps.h"
#include "storage/bottles.h"
#include "storage/scenario_reads.h"
#include "support/app_fixture.h"
#include "timer/bottle_wear.h"
#include "timer/engine.h"

namespace tempiro::test {
namespace {

// Loads the bath rules from the source tree, so the capacities the tests expect are those of the
// shipped CSV file. A failed ASSERT leaves only this function: in a SetUp it keeps the test body
// from running, but a test body that calls it goes on.
void import_shipped_rules(Db& db) {
    ImportTally tally;
    ASSERT_GT(import_bath_rules_text(
                  db, read_text_file(std::string(TEMPIRO_SOURCE_DIR) + "/resources/csv/Bains.csv"),
                  tally),
              0);
}

// Starts each test with an empty shelf, the rules in the base and the window's state already open.
// The time is passed to the window's functions by hand, taken from the fake clock, so dates and
// ages are the same on every run.
struct BottleWindow : ServicesFixture {
    std::int64_t now() { return clock.wall_s; } // 15/03/2024
    BottlesState st;
    // The order matters: the base class prepares the database and the clock, the rules go in next,
    // and the state is opened last so that it can use them.
    void SetUp() override {
        ServicesFixture::SetUp();
        import_shipped_rules(db);
        st = open_bottles_state(db, 0, now());
    }
    // Fills the form for a new bottle without saving it. It starts from bottles_new, so what an
    // earlier case left in the other fields, such as the capacity, is cleared. The kind is a
    // position in the window's list: 0 is a developer, 2 is used for fixers.
    void fill(const char* name, int kind, const char* product, const char* dilution,
              const char* volume, const char* mixed) {
        bottles_new(st, now());
        st.form.name = name;
        st.form.kind = kind;
        st.form.product = product;
        st.form.dilution = dilution;
        st.form.volume = volume;
        st.form.mixed = mixed;
    }
};

TEST_F(BottleWindow, ANewBottleIsCheckedThenWritten) {
    EXPECT_EQ(st.selected, -1) << "an empty shelf opens on a new bottle";
    EXPECT_EQ(st.form.mixed, "15/03/2024");
    EXPECT_EQ(st.form.volume, "1000");
    struct Case {
        const char *name, *volume, *mixed, *capacity, *refusal;
    };
    // Each row spoils one field and leaves the others valid, so the message shows which check
    // refused it. 31/02 has the right form but is no real day, and 16/03 is the day after the fake
    // clock's; the 15th itself is accepted.
    const Case cases[] = {
        {"  ", "1000", "15/03/2024", "", "Donnez un nom à la bouteille (ex. XTOL du 3 mars)."},
        {"XTOL", "un litre", "15/03/2024", "",
         "Volume invalide : indiquez des millilitres (ex. 1000)."},
        {"XTOL", "-5", "15/03/2024", "", "Volume invalide : indiquez des millilitres (ex. 1000)."},
        {"XTOL", "1000", "31/02/2024", "",
         "Date de préparation invalide : indiquez-la sous la forme 15/03/2024."},
        {"XTOL", "1000", "hier", "",
         "Date de préparation invalide : indiquez-la sous la forme 15/03/2024."},
        {"XTOL", "1000", "16/03/2024", "", "La date de préparation est dans l'avenir."},
        {"XTOL", "1000", "15/03/2024", "beaucoup",
         "Capacité invalide : indiquez un nombre de films, ou laissez le champ vide."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        fill(c.name, 0, "Kodak XTOL", "stock", c.volume, c.mixed);
        // Set after fill, which would otherwise clear it again.
        st.form.capacity = c.capacity;
        dialogs.expect(kBottlesWindow.title, c.refusal, Answer::Ok, Buttons::Ok, Icon::Warning);
        EXPECT_FALSE(bottles_save(db, dialogs, st, now()));
        // A refusal must come before anything is written, so the table stays empty through all the
        // cases.
        EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM bottles"), 0);
    }
    // The decimal comma is accepted: "1000,5" is stored as 1000.5 ml.
    fill("XTOL", 0, "Kodak XTOL", "stock", "1000,5", "01/03/2024");
    ASSERT_TRUE(bottles_save(db, dialogs, st, now()));
    dialogs.verify_all_answered();
    // Saving selects the new bottle in the list, where it is the first.
    ASSERT_EQ(st.selected, 0);
    const Bottle& b = st.bottles[0];
    EXPECT_EQ(b.chem_kind, "developer");
    EXPECT_DOUBLE_EQ(b.volume_ml, 1000.5);
    EXPECT_EQ(wall_date_text(b.mixed_at), "01/03/2024");
    // Tells the code that opened the window that the bottles were modified.
    EXPECT_TRUE(st.changed);
    // The columns are name, kind, product with its dilution, films, date mixed and state. Other
    // tests read the last one as index 5.
    EXPECT_EQ(bottles_rows(st, now()),
              (std::vector<std::vector<std::string>>{
                  {"XTOL", "Révélateur", "Kodak XTOL stock", "0", "01/03/2024", "en service"}}));
    // From the 1st to the 15th of March is 14 days. The second line comes from the shipped rules,
    // which is why the fixture imports them.
    EXPECT_EQ(st.state_text, "0 film traité, préparée le 01/03/2024 (il y a 14 jours).\nXTOL, 1er "
                             "film du litre : temps normal (Kodak J-109)");
    EXPECT_FALSE(clearing_possible(st)) << "a developer has no clearing test";
}

TEST_F(BottleWindow, HistoryCountsUndoesAndPoursAway) {
    fill("Rodinal", 0, "Agfa Rodinal", "1+50", "500", "10/03/2024");
    ASSERT_TRUE(bottles_save(db, dialogs, st, now()));
    const std::int64_t id = st.bottles[0].id;
    const std::string label = "Films (équivalents 135-36) passés dans « Rodinal » sans le "
                              "minuteur, ou dans une étape arrêtée avant la fin :";
    // A number spelled out is refused with a warning and leaves no record.
    dialogs.expect_prompt(kBottlesWindow.title, label, "trois");
    dialogs.expect(kBottlesWindow.title, "Indiquez un nombre de films (ex. 1, 2 ou 0,5).",
                   Answer::Ok, Buttons::Ok, Icon::Warning);
    EXPECT_FALSE(bottles_count_by_hand(db, dialogs, st, now()));
    dialogs.expect_prompt(kBottlesWindow.title, label, "1,5");
    ASSERT_TRUE(bottles_count_by_hand(db, dialogs, st, now()));
    // A cancelled prompt returns false like a refused entry, but without a warning. Of the three
    // attempts, only the 1.5 films are counted.
    dialogs.expect_prompt(kBottlesWindow.title, label, std::nullopt); // cancelled
    EXPECT_FALSE(bottles_count_by_hand(db, dialogs, st, now()));
    EXPECT_DOUBLE_EQ(st.bottles[0].films, 1.5);
    ASSERT_EQ(history_rows(st).size(), 1u);
    // Column 4 of the history says where a record comes from; it also carries the mark of an
    // undone one.
    EXPECT_EQ(history_rows(st)[0][4], "à la main");

    // A record undone no longer counts, and can be counted again.
    dialogs.expect(kBottlesWindow.title, "Sélectionnez d'abord un passage dans l'historique.",
                   Answer::Ok, Buttons::Ok, Icon::Warning);
    // No row of the history is chosen yet, so there is nothing to undo and the window says so.
    EXPECT_FALSE(bottles_toggle_use(db, dialogs, st, now()));
    st.history_row = 0;
    EXPECT_EQ(bottles_toggle_label(st), "Annuler ce passage");
    ASSERT_TRUE(bottles_toggle_use(db, dialogs, st, now()));
    // Undoing marks the record and keeps its row, so the same action can restore it. The bottle's
    // count leaves out the marked records: 1.5, then 0, then 1.5 again.
    EXPECT_DOUBLE_EQ(st.bottles[0].films, 0);
    EXPECT_EQ(history_rows(st)[0][4], "à la main (annulé)");
    EXPECT_EQ(bottles_toggle_label(st), "Rétablir ce passage");
    ASSERT_TRUE(bottles_toggle_use(db, dialogs, st, now()));
    EXPECT_DOUBLE_EQ(st.bottles[0].films, 1.5);

    const std::string pour = "Jeter la bouteille « Rodinal » ?\nElle reste dans la liste avec son "
                             "historique ; les étapes qui l'utilisent le signaleront.";
    dialogs.expect(kBottlesWindow.title, pour, Answer::No, Buttons::YesNo, Icon::Warning);
    // Pouring a bottle away needs a Yes; after a No the same question comes up again, unchanged.
    EXPECT_FALSE(bottles_retire(db, dialogs, st, now()));
    dialogs.expect(kBottlesWindow.title, pour, Answer::Yes, Buttons::YesNo, Icon::Warning);
    ASSERT_TRUE(bottles_retire(db, dialogs, st, now()));
    dialogs.verify_all_answered();
    // Read back from the base, not from the window's state, to show that the date was stored. The
    // row stays in the window with its new state, while read_bottles called with false leaves the
    // bottle out.
    EXPECT_EQ(read_bottle(db, id)->retired_at, now());
    EXPECT_EQ(bottles_rows(st, now())[0][5], "jetée le 15/03/2024");
    EXPECT_TRUE(read_bottles(db, false).empty()) << "off the shelf";
}

TEST_F(BottleWindow, TheClearingTestIsStoredAndDoublingMarksTheFixerSpent) {
    fill("Fixateur", 2, "Ilford Rapid Fixer", "1+4", "1000", "15/03/2024");
    ASSERT_TRUE(bottles_save(db, dialogs, st, now()));
    // The start and stop of the test are ticks in milliseconds, apart from the wall time in
    // seconds that dates the record. At 13,400 the test has run for 12,400 ms, shown as 00:12.
    clearing_start(st, 1'000);
    EXPECT_EQ(clearing_text(st, 13'400), "Éclaircissement en cours : 00:12");
    ASSERT_TRUE(clearing_stop(db, dialogs, st, 36'000, now())); // the leader cleared in 35 s
    EXPECT_FALSE(st.clearing);
    // The first test of a bottle sets both times: the reference for the fresh bath and the latest
    // result.
    EXPECT_EQ(st.bottles[0].fresh_clear_sec, 35);
    EXPECT_EQ(st.bottles[0].last_clear_sec, 35);
    // The fixing time advised is twice the clearing time: 2 × 35 s = 70 s, written 01:10.
    EXPECT_NE(st.state_text.find("Fixateur : fixage 2 × l'éclaircissement de 00:35 = 01:10"),
              std::string::npos)
        << st.state_text;
    EXPECT_EQ(history_rows(st)[0][4], "test d'éclaircissement 00:35");
    // Weeks later it clears in 71 s: more than twice the fresh bath's time.
    clearing_start(st, 50'000);
    // 121,000 - 50,000 is 71 s, one second past the limit of 2 × 35 = 70. The fresh time must stay
    // at 35, or the bath would be compared with itself and never look worn.
    ASSERT_TRUE(clearing_stop(db, dialogs, st, 121'000, now()));
    EXPECT_EQ(st.bottles[0].fresh_clear_sec, 35);
    EXPECT_NE(st.state_text.find("s'éclaircit en 01:11 au lieu de 00:35"), std::string::npos)
        << st.state_text;
}

TEST_F(BottleWindow, ARenewedBathTakesTheOldOnesPlace) {
    fill("Fixateur", 2, "Ilford Rapid Fixer", "1+4", "1000", "01/03/2024");
    ASSERT_TRUE(bottles_save(db, dialogs, st, now()));
    const std::int64_t old = st.bottles[0].id;
    const std::string question = "Bain neuf : jeter « Fixateur » et en préparer une pareille "
                                 "aujourd'hui ?\nLes étapes qui l'utilisaient utiliseront la "
                                 "nouvelle.";
    dialogs.expect(kBottlesWindow.title, question, Answer::No, Buttons::YesNo, Icon::Question);
    // Answering No changes nothing: there is still one bottle.
    EXPECT_FALSE(bottles_renew(db, dialogs, st, now()));
    EXPECT_EQ(st.bottles.size(), 1u);
    dialogs.expect(kBottlesWindow.title, question, Answer::Yes, Buttons::YesNo, Icon::Question);
    ASSERT_TRUE(bottles_renew(db, dialogs, st, now()));
    dialogs.verify_all_answered();
    // The old bottle stays in the list with its history, next to the new one.
    ASSERT_EQ(st.bottles.size(), 2u);
    // The selected index is -1 when no bottle is chosen, so it is tested before it is used.
    const Bottle* fresh =
        st.selected >= 0 ? &st.bottles[static_cast<size_t>(st.selected)] : nullptr;
    ASSERT_NE(fresh, nullptr) << "the new bottle is selected";
    EXPECT_NE(fresh->id, old);
    // The copy takes the product over but not the date: it is mixed today, not on the 1st.
    EXPECT_EQ(st.form.mixed, "15/03/2024");
    EXPECT_EQ(st.form.product, "Ilford Rapid Fixer");
    // The bottle replaced is retired at the same moment, so the two are not in service together.
    EXPECT_EQ(read_bottle(db, old)->retired_at, now());
}

// Every action that writes says so when the base refuses, and leaves the
// list as it was.
TEST_F(BottleWindow, AWriteTheBaseRefusesIsSaid) {
    fill("Fixateur", 2, "Ilford Rapid Fixer", "1+4", "1000", "15/03/2024");
    ASSERT_TRUE(bottles_save(db, dialogs, st, now()));
    dialogs.expect_prompt(kBottlesWindow.title,
                          "Films (équivalents 135-36) passés dans « Fixateur » sans le minuteur, "
                          "ou dans une étape arrêtée avant la fin :",
                          "1");
    // One bottle and one record have to exist before the triggers below, which refuse any new
    // ones.
    ASSERT_TRUE(bottles_count_by_hand(db, dialogs, st, now()));
    // The triggers make SQLite abort every insert and update on the two tables, which stands for
    // any write failure. Being temporary, they belong to this connection and leave the stored
    // schema alone.
    for (const char* sql : {"CREATE TEMP TRIGGER no_new BEFORE INSERT ON bottles "
                            "BEGIN SELECT RAISE(ABORT, 'full'); END",
                            "CREATE TEMP TRIGGER no_change BEFORE UPDATE ON bottles "
                            "BEGIN SELECT RAISE(ABORT, 'full'); END",
                            "CREATE TEMP TRIGGER no_use BEFORE INSERT ON bottle_uses "
                            "BEGIN SELECT RAISE(ABORT, 'full'); END",
                            "CREATE TEMP TRIGGER no_undo BEFORE UPDATE ON bottle_uses "
                            "BEGIN SELECT RAISE(ABORT, 'full'); END"})
        ASSERT_TRUE(db.execute(sql)) << sql;
    // The save and the count above have set the flag. It is cleared so that the check at the end
    // speaks of the refused actions alone.
    st.changed = false;
    // A write that fails is shown with the error icon, where a bad entry or a missing choice gets
    // the warning icon.
    const auto refused = [&](const char* text) {
        dialogs.expect(kBottlesWindow.title, text, Answer::Ok, Buttons::Ok, Icon::Error);
    };

    // This bottle is already stored, so saving it again is an update, not an insert.
    st.form.notes = "changée";
    refused("La bouteille n'a pas pu être enregistrée.");
    EXPECT_FALSE(bottles_save(db, dialogs, st, now()));

    // The confirmation still comes first; the error follows only after a Yes. The wording of the
    // question is covered by the renewal test, so any text is taken here.
    dialogs.expect_any(kBottlesWindow.title, Answer::Yes, Buttons::YesNo, Icon::Question);
    refused("La nouvelle bouteille n'a pas pu être enregistrée.");
    EXPECT_FALSE(bottles_renew(db, dialogs, st, now()));

    dialogs.expect_prompt(kBottlesWindow.title,
                          "Films (équivalents 135-36) passés dans « Fixateur » sans le minuteur, "
                          "ou dans une étape arrêtée avant la fin :",
                          "2");
    refused("Le passage n'a pas pu être enregistré.");
    EXPECT_FALSE(bottles_count_by_hand(db, dialogs, st, now()));

    st.history_row = 0;
    refused("Le passage n'a pas pu être modifié.");
    EXPECT_FALSE(bottles_toggle_use(db, dialogs, st, now()));

    clearing_start(st, 1'000);
    refused("Le test d'éclaircissement n'a pas pu être enregistré.");
    // A measure of 30 s that must not stay in the state, since the base did not take it.
    EXPECT_FALSE(clearing_stop(db, dialogs, st, 31'000, now()));

    dialogs.expect_any(kBottlesWindow.title, Answer::Yes, Buttons::YesNo, Icon::Warning);
    refused("La bouteille n'a pas pu être marquée comme jetée.");
    EXPECT_FALSE(bottles_retire(db, dialogs, st, now()));
    dialogs.verify_all_answered();

    // The window's state must still match the base after six refusals: one bottle in service, the
    // single film counted before the triggers, no clearing time and one record.
    EXPECT_FALSE(st.changed);
    ASSERT_EQ(st.bottles.size(), 1u);
    EXPECT_EQ(st.bottles[0].retired_at, 0);
    EXPECT_DOUBLE_EQ(st.bottles[0].films, 1);
    EXPECT_EQ(st.bottles[0].last_clear_sec, 0);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM bottle_uses"), 1);
}

// Writes one bottle before the editor is opened, so that it is in the list of baths offered for a
// step.
struct EditorBaths : LinesFixture {
    std::int64_t bottle = 0;
    void SetUp() override {
        LinesFixture::SetUp();
        Bottle b;
        b.name = "D76 du 1er";
        b.product = "D76";
        b.dilution = "1+1";
        bottle = write_bottle(db, b);
    }
};

TEST_F(EditorBaths, EachStepPointsAtItsBottleOrAtAOneShot) {
    const std::int64_t id = add_scenario("HP5 D76", kSimple, {developer()});
    link_line(id, hp5_11);
    EditorState st = open_editor_state(db, id);
    // The list holds no bath at 0, a bath mixed for this film at 1, then the bottles. With one
    // bottle on the shelf that makes three entries, and the bottle is 2.
    ASSERT_EQ(st.bath_items.size(), 3u);
    EXPECT_EQ(st.bath_items[2], "D76 du 1er (D76 1+1)");
    EXPECT_EQ(st.bath_choice, 0);
    // A bath choice and a one-shot volume go to the selected step, so each step is selected before
    // its choice is made. Step 1 is left without a bath on purpose.
    editor_select_step(st, 0);
    editor_bath_chosen(st, 2); // the developer from the bottle
    editor_select_step(st, 2);
    editor_bath_chosen(st, 1); // the fixer mixed for this film
    editor_one_shot_volume(st, "500");
    st.tank_films = "2";
    ASSERT_EQ(editor_confirm(ScenarioDeps(sv, places), st), id);

    // A second state is opened from the base, so the checks below see what was stored and not what
    // the first state still holds.
    EditorState again = open_editor_state(db, id);
    EXPECT_EQ(again.tank_films, "2");
    editor_select_step(again, 0);
    EXPECT_EQ(again.bath_choice, 2);
    editor_select_step(again, 1);
    EXPECT_EQ(again.bath_choice, 0);
    editor_select_step(again, 2);
    EXPECT_EQ(again.bath_choice, 1);
    EXPECT_EQ(again.one_shot_ml, "500");
    // Three steps but two rows: a step without a bath has none in the table.
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM step_baths WHERE development_id = ?", {id}), 2);

    // A sheet format's equivalent is asked once, then kept.
    again.film_format = 4; // plan-film 4x5
    const std::string question = "Pour l'usure des bains, combien de films 135-36 compte un film "
                                 "« plan-film 4x5 » ?\n(La question n'est posée qu'une fois pour "
                                 "ce format.)";
    dialogs.expect_prompt("Enregistrer", question, "un quart");
    dialogs.expect("Enregistrer",
                   "Indiquez un nombre de films 135-36 (ex. 0,25 pour une plan-film 4x5).",
                   Answer::Ok, Buttons::Ok, Icon::Warning);
    // A refused confirmation returns 0, never a scenario's id. The unreadable answer is not kept,
    // so the next attempt has to ask again.
    EXPECT_EQ(editor_confirm(ScenarioDeps(sv, places), again), 0);
    dialogs.expect_prompt("Enregistrer", question, "0,25");
    ASSERT_EQ(editor_confirm(ScenarioDeps(sv, places), again), id);
    EXPECT_EQ(editor_confirm(ScenarioDeps(sv, places), again), id) << "not asked again";
    dialogs.verify_all_answered();
    // The equivalent is stored in the base under the name of the format, which is why the second
    // confirmation could go through without a question.
    EXPECT_DOUBLE_EQ(*film_equivalent(db, "plan-film 4x5"), 0.25);

    // Zero is a readable number but is refused, as a tank needs at least some film for the wear of
    // the baths to be counted.
    again.tank_films = "0";
    dialogs.expect("Enregistrer", "Films dans la cuve : indiquez un nombre de films (ex. 1 ou 2).",
                   Answer::Ok, Buttons::Ok, Icon::Warning);
    EXPECT_EQ(editor_confirm(ScenarioDeps(sv, places), again), 0);
}

struct StartQuestion : ContextFixture {};

// Builds a scenario with a single step whose bottle is used up, then starts it with the same
// command as the user. The question must stand between the command and the countdown.
TEST_F(StartQuestion, ASpentBathIsAskedAboutBeforeTheFilmGoesIn) {
    import_shipped_rules(db);
    // The scenarios already in the base are removed so that id 1 is free for the one built here.
    db.execute("DELETE FROM developments");
    db.execute("INSERT INTO developments (id, name) VALUES (1, 'Fix')");
    db.execute("INSERT INTO steps (development_id, position, label, duration_sec) VALUES (1, 1, "
               "'Fixateur', 300)");
    Bottle b;
    b.name = "Fixateur";
    b.chem_kind = "fixer";
    b.product = "Ilford Rapid Fixer";
    b.dilution = "1+4";
    b.volume_ml = 500;
    const std::int64_t bottle = write_bottle(db, b);
    // The bottle is worn by a record of use, as in real work, and not by setting a count on it: 24
    // films a litre × 0.5 litre gives the 12 films recorded.
    BottleUse u;
    u.bottle_id = bottle;
    u.films = 12; // 24 films per litre: half a litre is spent
    ASSERT_TRUE(add_bottle_use(db, u));
    // The steps are read, changed and written back before the scenario is selected, so the timer
    // loads them with the bottle already attached.
    std::vector<StepDef> steps = read_scenario_steps(db, 1);
    steps[0].Bath.bottle_id = bottle;
    ASSERT_TRUE(write_step_baths(db, 1, steps));
    ASSERT_TRUE(select_scenario_by_id(sv, ctx.timer, 1));

    const std::string question = "La bouteille « Fixateur » est épuisée : 24 films du litre au "
                                 "plus (Ilford HP5 PLUS). Jetez-la et préparez un bain "
                                 "neuf.\n\nDémarrer l'étape « Fixateur » quand même ?";
    dialogs.expect("Timer labo photo", question, Answer::No, Buttons::YesNo, Icon::Warning);
    dispatch_command(ctx, CmdStartPause);
    // After a No the countdown has not begun, and the next start asks again: the refusal is not
    // remembered.
    EXPECT_FALSE(ctx.timer.counting_down());
    dialogs.expect("Timer labo photo", question, Answer::Yes, Buttons::YesNo, Icon::Warning);
    dispatch_command(ctx, CmdStartPause);
    EXPECT_TRUE(ctx.timer.counting_down());
    dispatch_command(ctx, CmdStartPause); // a pause asks nothing
    dispatch_command(ctx, CmdStartPause); // nor does going on with the paused bath
    dialogs.verify_all_answered();
    EXPECT_TRUE(ctx.timer.counting_down());

    // The notice of the main display says it in the warning colour.
    StockNoticeCache cache;
    // The same sentence as in the question, without the part about starting, so a change in the
    // wording has to be made in both expectations.
    EXPECT_EQ(stock_reuse_notice(db, &ctx.timer.scenario, cache),
              "La bouteille « Fixateur » est épuisée : 24 films du litre au plus (Ilford HP5 "
              "PLUS). Jetez-la et préparez un bain neuf.");
    // Filled in by the call above, so it means something only after it.
    EXPECT_TRUE(cache.warning);
}

} // namespace
} // namespace tempiro::test
