/*
 * Checks the memo of a scenario: the statistics text, the film count, the reset, the change to a
 * fresh developer bottle and the free note. The first two tests format records built in memory and
 * need no database. The others open a memo state from a stored scenario, call the memo functions
 * with scripted answers, and compare the state with the columns in the database. Both are checked
 * because the timer can write to the same row while the dialog is open. The last test plays that
 * case through the main window's command.
 */
#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/context.h"
#include "lines_fixture.h"
#include "scenarios/memo.h"
#include "storage/bottles.h"
#include "storage/scenario_reads.h"
#include "timer/engine.h"

namespace tempiro::test {
namespace {

// Takes the place of the "Dernier développement" line as long as the record has no date, even when
// a last time is stored.
constexpr const char* kNever = "Aucun développement terminé pour l'instant.\n";
// 05/03/2026 14:07:30, local wall time.
constexpr std::int64_t kMarch5 = 1772719650;

// Builds a black-and-white record with a reference time and a last time in seconds. A 0 means that
// the time was not recorded, and its line is then left out of the text.
ScenarioRecord developed(std::int64_t orig, std::int64_t last) {
    ScenarioRecord r;
    r.film = "HP5+";
    r.developer = "D76";
    r.dilution = "1+1";
    r.temperature_c = 20;
    r.memo_orig_sec = orig;
    r.memo_last_sec = last;
    return r;
}

TEST(MemoStatistics, BlackAndWhiteLines) {
    struct Case {
        const char* what;
        ScenarioRecord rec;
        std::string text;
    };
    // 390 s against 360 s is 8.33 % more, shown as +8 %. The last temperature appears after the
    // date with a decimal comma, 22,5 °C.
    ScenarioRecord dated = developed(360, 390);
    dated.memo_last_date = kMarch5;
    dated.memo_last_temp = 22.5;
    // Has a date but no temperature, so the line must stop after the time of day.
    ScenarioRecord no_temp = developed(0, 0);
    no_temp.memo_last_date = kMarch5;
    ScenarioRecord no_developer;
    no_developer.film = "HP5+";
    ScenarioRecord bare_developer = developed(0, 0);
    bare_developer.dilution = "";
    // The deviation is rounded to a whole percent and dropped when it rounds to zero. 359 s
    // against 360 s is -0.28 %, so nothing is shown; 300 s against 360 s is -16.7 %, shown as -17
    // %. Without a reference time there is nothing to compare with, and the last time stands
    // alone.
    const Case cases[] = {
        {"never developed", developed(0, 0), "HP5+ - D76 1+1\n" + std::string(kNever)},
        {"reference only", developed(360, 0),
         "HP5+ - D76 1+1\nTemps d'origine : 06:00 (20 °C)\n" + std::string(kNever)},
        {"+8 %", developed(360, 390),
         "HP5+ - D76 1+1\nTemps d'origine : 06:00 (20 °C)\nDernier temps utilisé : 06:30  (+8 % "
         "par rapport à l'origine)\n" +
             std::string(kNever)},
        {"-0.28 % is not shown", developed(360, 359),
         "HP5+ - D76 1+1\nTemps d'origine : 06:00 (20 °C)\nDernier temps utilisé : 05:59\n" +
             std::string(kNever)},
        {"a shorter time carries its sign", developed(360, 300),
         "HP5+ - D76 1+1\nTemps d'origine : 06:00 (20 °C)\nDernier temps utilisé : 05:00  (-17 % "
         "par rapport à l'origine)\n" +
             std::string(kNever)},
        {"no reference, no deviation", developed(0, 420),
         "HP5+ - D76 1+1\nDernier temps utilisé : 07:00\n" + std::string(kNever)},
        {"dated, with its temperature", dated,
         "HP5+ - D76 1+1\nTemps d'origine : 06:00 (20 °C)\nDernier temps utilisé : 06:30  (+8 % "
         "par rapport à l'origine)\nDernier développement : 05/03/2026 à 14:07 à 22,5 °C\n"},
        {"dated, no temperature", no_temp,
         "HP5+ - D76 1+1\nDernier développement : 05/03/2026 à 14:07\n"},
        {"no developer", no_developer, "HP5+\n" + std::string(kNever)},
        {"no dilution", bare_developer, "HP5+ - D76\n" + std::string(kNever)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scenario_statistics_text(c.rec), c.text) << c.what;
}

TEST(MemoStatistics, ProcessLines) {
    ScenarioRecord r;
    r.proc_kind = ProcKind::Process;
    // Set on purpose: a process shows its own heading instead of the film and developer line, so
    // this word must not appear in the text.
    r.film = "ignored";
    EXPECT_EQ(scenario_statistics_text(r),
              "Procédé (suite seule, sans révélateur)\n" + std::string(kNever));
    r.target_temp = 38;
    r.temp_tol = 0.3;
    r.notes = "Kit C-41";
    EXPECT_EQ(scenario_statistics_text(r),
              "Procédé (suite seule, sans révélateur)\nTempérature cible : 38 °C (± 0,3 °C)\nNotes "
              ": Kit C-41\n" +
                  std::string(kNever));
    // A zero tolerance and empty notes each remove their part of the text, while the target
    // temperature stays.
    r.temp_tol = 0;
    r.notes.clear();
    r.memo_last_date = kMarch5;
    r.memo_last_temp = 38;
    EXPECT_EQ(scenario_statistics_text(r),
              "Procédé (suite seule, sans révélateur)\nTempérature cible : 38 °C\nDernier "
              "développement : 05/03/2026 à 14:07 à 38 °C\n");
}

// The stored scenario starts with a reference of 780 s, a last time of 800 s, 21 °C, a date, two
// films and a note. No value is zero or empty, so a test can tell a column that was cleared from
// one that was kept.
struct Memo : LinesFixture {
    AppContext ctx{sv}; // the keys of the main window open it
    std::int64_t id = 0;
    void SetUp() override {
        LinesFixture::SetUp();
        id = add_scenario("HP5 1+1", kSimple, {developer(780)});
        link_line(id, hp5_11);
        db.execute("UPDATE developments SET memo_orig_sec = 780, memo_last_sec = 800, "
                   "memo_last_temp = 21, memo_last_date = ?, memo_films = 2, memo_note = "
                   "'Négatifs denses' WHERE id = ?",
                   {kMarch5, id});
    }
    // A column name cannot be bound as an SQL parameter, so it is joined into the text. Pass
    // literal names only.
    std::int64_t column(const char* name) {
        return db.query_int(std::string("SELECT ") + name + " FROM developments WHERE id = ?",
                            {id});
    }
};

TEST_F(Memo, OpensOnTheScenarioOrNotAtAll) {
    auto st = open_memo_state(db, id);
    ASSERT_TRUE(st);
    EXPECT_EQ(memo_title(*st), "Mémo : HP5 1+1");
    EXPECT_EQ(memo_films_text(*st), "Films développés : 2");
    EXPECT_EQ(st->note, "Négatifs denses");
    EXPECT_EQ(st->statistics, scenario_statistics_text(st->record));
    EXPECT_FALSE(st->changed);
    // Neither an unknown id nor 0, the timer's value for no scenario, gives a state. Callers must
    // test the result before using it.
    EXPECT_FALSE(open_memo_state(db, 999));
    EXPECT_FALSE(open_memo_state(db, 0));
}

TEST_F(Memo, FilmCountGoesUpAndDownButNotBelowZero) {
    auto st = open_memo_state(db, id);
    memo_change_films(db, dialogs, *st, +1);
    EXPECT_EQ(column("memo_films"), 3);
    EXPECT_EQ(memo_films_text(*st), "Films développés : 3");
    EXPECT_TRUE(st->changed);
    // The count is read again first: a film counted by the ctx.timer meanwhile stays.
    db.execute("UPDATE developments SET memo_films = 0 WHERE id = ?", {id});
    // The state still believes in 3 films while the row says 0. Starting from the state would
    // write 2; starting from the row gives -1, which is held at 0.
    memo_change_films(db, dialogs, *st, -1);
    EXPECT_EQ(column("memo_films"), 0);
    EXPECT_EQ(memo_films_text(*st), "Films développés : 0");
}

// Two refusals must leave the row and the changed flag as they were. The Yes then clears four
// columns, films, last time, date and temperature, and leaves the 780 s reference and the note.
TEST_F(Memo, ResetKeepsTheReferenceTimeAndTheFreeMemo) {
    auto st = open_memo_state(db, id);
    const char* question = "Remettre à zéro le nombre de films, le dernier temps, la température "
                           "et la date ?\n(Le temps d'origine et le mémo libre sont conservés.)";
    dialogs.expect("Mémo", question, Answer::No, Buttons::YesNo, Icon::Warning)
        .with_default(Answer::No);
    memo_reset_statistics(db, dialogs, *st);
    dialogs.expect("Mémo", question, Answer::No, Buttons::YesNo,
                   Icon::Warning); // closed with its window button
    memo_reset_statistics(db, dialogs, *st);
    EXPECT_EQ(column("memo_films"), 2);
    EXPECT_FALSE(st->changed);

    dialogs.expect("Mémo", question, Answer::Yes, Buttons::YesNo, Icon::Warning);
    memo_reset_statistics(db, dialogs, *st);
    EXPECT_EQ(column("memo_films"), 0);
    EXPECT_EQ(column("memo_last_sec"), 0);
    EXPECT_EQ(column("memo_last_date"), 0);
    EXPECT_EQ(column("memo_last_temp"), 0);
    EXPECT_EQ(column("memo_orig_sec"), 780);
    EXPECT_EQ(db.query_text("SELECT memo_note FROM developments WHERE id = ?", {id}),
              "Négatifs denses");
    EXPECT_TRUE(st->changed);
    // The statistics text is rebuilt as well: 780 s reads 13:00, the last time is gone, and
    // without a date the "never developed" line returns.
    EXPECT_EQ(st->statistics,
              "HP5+ - D76 1+1\nTemps d'origine : 13:00 (20 °C)\n" + std::string(kNever));
}

// Goes through three situations in order: no bottle chosen, which brings a warning; a bottle with
// the question refused; and the same bottle with the question accepted. The memo's film count and
// the bottle's film count are separate numbers, and renewing the developer touches only the
// second.
TEST_F(Memo, NewDeveloperMixesTheBottleAgainAndKeepsTheStatistics) {
    auto st = open_memo_state(db, id);
    EXPECT_EQ(memo_stock_text(*st), "Aucune bouteille choisie pour le révélateur");
    dialogs.expect("Mémo",
                   "Choisissez d'abord la bouteille du révélateur dans l'éditeur du scénario (« "
                   "Bain : »).",
                   Answer::Ok, Buttons::Ok, Icon::Warning);
    EXPECT_FALSE(memo_renew_developer(db, dialogs, *st));

    // The developer step uses a bottle that has done two films.
    Bottle b;
    b.name = "D76 stock";
    b.product = "D76";
    const std::int64_t bottle = write_bottle(db, b);
    BottleUse u;
    u.bottle_id = bottle;
    u.films = 2;
    ASSERT_TRUE(add_bottle_use(db, u));
    std::vector<StepDef> steps = read_scenario_steps(db, id);
    for (StepDef& s : steps)
        if (s.Kind == KindDeveloper) s.Bath.bottle_id = bottle;
    ASSERT_TRUE(write_step_baths(db, id, steps));
    // The state has to be opened again, since the first one was read before the developer step had
    // a bottle.
    st = open_memo_state(db, id);
    EXPECT_EQ(memo_stock_text(*st),
              "Films depuis le révélateur neuf : 2 (bouteille « D76 stock »)");
    // The film count of the memo is the memo's own.
    memo_change_films(db, dialogs, *st, +1);
    EXPECT_DOUBLE_EQ(read_bottle(db, bottle)->films, 2);
    // Adding a film has just set the flag. It is cleared so that the checks below show the effect
    // of the renewal alone.
    st->changed = false;

    const char* question = "Révélateur neuf : recompter les films traités à partir de zéro ?\n"
                           "(Les statistiques du mémo sont conservées.)";
    dialogs.expect("Mémo", question, Answer::No, Buttons::YesNo, Icon::Question);
    memo_renew_developer(db, dialogs, *st);
    EXPECT_FALSE(st->changed);
    EXPECT_EQ(st->developer_bottle, bottle);
    dialogs.expect("Mémo", question, Answer::Yes, Buttons::YesNo, Icon::Question);
    memo_renew_developer(db, dialogs, *st);
    dialogs.verify_all_answered();
    // Renewing does not reset the old bottle's count. It retires that bottle and puts a new one
    // with the same name in the step, so the bottle id changes while the displayed name stays.
    EXPECT_NE(st->developer_bottle, bottle) << "a fresh bottle like it";
    EXPECT_GT(read_bottle(db, bottle)->retired_at, 0) << "the old one poured away";
    EXPECT_EQ(memo_stock_text(*st),
              "Films depuis le révélateur neuf : 0 (bouteille « D76 stock »)");
    EXPECT_TRUE(st->changed);
    EXPECT_EQ(column("memo_films"), 3);
    EXPECT_EQ(column("memo_last_sec"), 800);
    EXPECT_EQ(column("memo_last_date"), kMarch5);

    // A process has no developer of its own.
    db.execute("UPDATE developments SET proc_kind = 1 WHERE id = ?", {id});
    // The developer step and its bottle are still stored. The text is empty because of proc_kind
    // alone.
    EXPECT_EQ(memo_stock_text(*open_memo_state(db, id)), "");
}

// The same state is closed three times after one edit. Cancel keeps the dialog open with the typed
// text; No closes it and leaves both the row and the changed flag alone; Yes writes the note and
// sets the flag. The typed text survives the No, which is why the third closing asks again.
TEST_F(Memo, ClosingAsksOnlyAboutAnUnsavedFreeMemo) {
    const char* question = "Le mémo libre a été modifié. L'enregistrer ?";
    auto st = open_memo_state(db, id);
    EXPECT_TRUE(memo_close(db, dialogs, *st)) << "nothing typed: nothing asked";

    st->note = "Négatifs denses, réduire de 5 %";
    // Cancel (also the question's window button) keeps the dialog open.
    dialogs.expect("Mémo", question, Answer::Cancel, Buttons::YesNoCancel, Icon::None);
    EXPECT_FALSE(memo_close(db, dialogs, *st));
    EXPECT_EQ(st->note, "Négatifs denses, réduire de 5 %");
    dialogs.expect("Mémo", question, Answer::No, Buttons::YesNoCancel, Icon::None);
    EXPECT_TRUE(memo_close(db, dialogs, *st));
    EXPECT_EQ(db.query_text("SELECT memo_note FROM developments WHERE id = ?", {id}),
              "Négatifs denses");
    EXPECT_FALSE(st->changed);

    dialogs.expect("Mémo", question, Answer::Yes, Buttons::YesNoCancel, Icon::None);
    EXPECT_TRUE(memo_close(db, dialogs, *st));
    EXPECT_EQ(db.query_text("SELECT memo_note FROM developments WHERE id = ?", {id}),
              "Négatifs denses, réduire de 5 %");
    EXPECT_TRUE(st->changed);
}

TEST_F(Memo, SaveWritesTheFreeMemo) {
    auto st = open_memo_state(db, id);
    // An empty note is a valid value and must replace the stored one. After saving, the closing
    // below has nothing left to ask, so no answer is scripted.
    st->note = "";
    memo_save(db, dialogs, *st);
    EXPECT_EQ(db.query_text("SELECT memo_note FROM developments WHERE id = ?", {id}), "");
    EXPECT_TRUE(st->changed);
    EXPECT_TRUE(memo_close(db, dialogs, *st));
}

// The row starts with 2 films. The countdown adds one while the dialog is open and the dialog adds
// another, which makes 4. A write based on the count read at opening would give 3.
TEST_F(Memo, KeyIOpensItWhileAStepCountsDown) {
    ASSERT_TRUE(select_scenario_by_id(ctx.sv, ctx.timer, id));
    dispatch_command(ctx, CmdStartPause);
    ASSERT_TRUE(ctx.timer.counting_down());
    // The countdown goes on while the dialog is open: a film counted meanwhile
    // is not lost by the dialog's own writes.
    windows.memo_result = true;
    windows.on_open = [this] {
        auto st = open_memo_state(db, id);
        // Inside the lambda a failed ASSERT leaves only the lambda; the test body goes on after
        // dispatch_command.
        ASSERT_TRUE(st);
        // 781 s, one second more than the 780 s developer step, so that the next pass ends the
        // step.
        clock.advance_ms(781'000);
        countdown_pass(ctx.sv, ctx.timer);
        EXPECT_FALSE(ctx.timer.counting_down());
        memo_change_films(db, dialogs, *st, +1);
    };
    dispatch_command(ctx, CmdMemo);
    EXPECT_EQ(windows.opened.back(), "memo(" + std::to_string(id) + ")");
    EXPECT_EQ(column("memo_films"), 4);
    EXPECT_EQ(ctx.timer.scenario.memo_films, 4) << "the record is read again";
}

} // namespace
} // namespace tempiro::test
