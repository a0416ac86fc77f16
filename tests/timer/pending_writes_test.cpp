// What the base refuses waits, and is written once, in its order, when the
// base takes it again: in this run, or in the next one from the journal.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include "display/display_model.h"
#include "storage/schema.h"
#include "timer/pending_writes.h"
#include "timer/run_state.h"
#include "timer_fixture.h"

namespace tempiro::test {
namespace {

struct PendingTest : TimerFixture {
    std::int64_t id = 0;

    void SetUp() override {
        TimerFixture::SetUp();
        const std::int64_t line = add_line("Rodinal", "HP5+", "1+50", 20.0, 60);
        id = add_scenario({"HP5 Rodinal",
                           {step("Révélateur", 60, KindDeveloper), step("Fixateur", 30)},
                           10,
                           ProcKind::Development,
                           0,
                           line});
        ASSERT_TRUE(select_scenario_by_id(sv, timer, id));
        timer.flags.persistence_enabled = true;
    }
    // The base refuses every step end and every state save, as a full disk does.
    void refuse() {
        db.execute("CREATE TEMP TRIGGER full_log BEFORE INSERT ON run_log "
                   "BEGIN SELECT RAISE(ABORT, 'full'); END");
        db.execute("CREATE TEMP TRIGGER full_state BEFORE INSERT ON run_steps "
                   "BEGIN SELECT RAISE(ABORT, 'full'); END");
    }
    void accept() {
        db.execute("DROP TRIGGER IF EXISTS full_log");
        db.execute("DROP TRIGGER IF EXISTS full_state");
    }
    // Space until the developer step has ended.
    void develop() {
        timer.selected = 0;
        start_or_pause(sv, timer);
        run_s(60);
        ASSERT_TRUE(at(0).finished());
    }
    std::int64_t films() {
        return db.query_int("SELECT memo_films FROM developments WHERE id = ?", {id});
    }
    std::int64_t log_rows() { return count("SELECT COUNT(*) FROM run_log"); }
    std::string journal() { return journal_path(places.database); }
    bool journal_exists() { return g_file_test(journal().c_str(), G_FILE_TEST_EXISTS); }
};

TEST_F(PendingTest, AStepEndTheBaseRefusesWaitsAndIsWrittenOnceItTakesIt) {
    refuse();
    develop();
    const std::int64_t ended = clock.wall_s;
    EXPECT_EQ(log_rows(), 0);
    EXPECT_EQ(films(), 0);
    EXPECT_EQ(timer.scenario.memo_films, 1) << "the film was developed: the next time counts it";
    EXPECT_TRUE(journal_exists()) << "a crash now loses nothing either";
    // A pause meanwhile is kept too: the state waits as it is now.
    start_or_pause(sv, timer); // the fixer starts
    run_s(5);
    start_or_pause(sv, timer); // and is paused at 25 s
    ASSERT_TRUE(timer.pending.run_state);
    EXPECT_EQ(timer.pending.run_state->steps.at(1).remaining_sec, 25);

    // The retries come every five seconds, and fail while the base refuses.
    for (int i = 0; i < 100; ++i) {
        clock.advance_ms(100);
        retry_pending(sv, timer);
    }
    EXPECT_EQ(timer.pending.writes.size(), 1u);
    accept();
    for (int i = 0; i < 50 && !timer.pending.empty(); ++i) {
        clock.advance_ms(100);
        retry_pending(sv, timer);
    }
    EXPECT_TRUE(timer.pending.empty());
    EXPECT_EQ(log_rows(), 1);
    EXPECT_EQ(films(), 1);
    EXPECT_EQ(db.query_int("SELECT finished_at FROM run_log"), ended)
        << "at the instant the step ended";
    EXPECT_EQ(db.query_int("SELECT remaining_sec FROM run_steps WHERE position = 1"), 25);
    EXPECT_EQ(timer.scenario.memo_films, 1);
    EXPECT_FALSE(journal_exists());
}

// A step end that waits goes in before the next one, so that the memo's
// last time is the last developed.
TEST_F(PendingTest, WhatWaitsIsWrittenBeforeTheNextStepEnd) {
    refuse();
    develop();
    accept();
    db.execute("DROP TRIGGER full_state");
    clock.advance_ms(500); // before any retry
    const std::int64_t second_end = clock.wall_s + 60;
    develop();
    EXPECT_TRUE(timer.pending.empty());
    EXPECT_EQ(log_rows(), 2);
    EXPECT_EQ(films(), 2);
    EXPECT_EQ(db.query_int("SELECT memo_last_date FROM developments WHERE id = ?", {id}),
              second_end);
}

// The next run finds the journal a run left when it could not write (it
// quit, or was killed): written at its start, and never twice, even when a
// run was killed between writing it and removing the journal.
TEST_F(PendingTest, TheNextRunWritesTheJournalOnce) {
    refuse();
    develop();
    start_or_pause(sv, timer); // the fixer, running at the crash
    run_s(3);
    const std::string kept = test::read_file(journal());
    db.close(); // killed

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "the journal came back");
        if (run == 1) test::write_file(journal(), kept);
        Db next;
        ASSERT_TRUE(open_database(next, places.database).ok);
        const Services nsv{next, clock, sounds, dialogs, windows, awake};
        TimerState t;
        ASSERT_TRUE(load_journal(places.database, t.pending));
        EXPECT_EQ(t.pending.writes.size(), 1u);
        EXPECT_TRUE(write_pending(nsv, t));
        EXPECT_FALSE(journal_exists());
        EXPECT_EQ(next.query_int("SELECT COUNT(*) FROM run_log"), 1);
        EXPECT_EQ(next.query_int("SELECT memo_films FROM developments WHERE id = ?", {id}), 1);
        // The state the crash left, with the fixer running, to resume.
        EXPECT_TRUE(read_pending_run_state(nsv, t));
        EXPECT_EQ(t.saved_run.running_index, 1);
    }
}

TEST_F(PendingTest, TheJournalReadsBackWhatItWasWhateverTheText) {
    PendingWrites p;
    p.generation = "g-1";
    StepEnd e;
    e.finished_at = 1710512730;
    e.scenario_id = 7;
    e.scenario_name = "Tri-X\t« maison »\\n";
    e.step_label = "Révélateur\nbis";
    e.chem_kind = "developer";
    e.duration_sec = 420;
    e.temp_c = 20.5;
    e.developer = "D-76";
    e.film = "Tri-X 400";
    e.dilution = "1+1";
    e.corrected = true;
    e.counts_film = true;
    e.last_sec = 420;
    e.nominal_sec = 390;
    e.memo_temp = 20.5;
    e.bottle_id = 12;
    e.tank_films = 1.5;
    e.film_format = "120";
    e.pushed = true;
    p.writes.emplace_back(e);
    p.writes.emplace_back(MemoChange{MemoChange::Kind::Films, 7, -1, {}});
    p.writes.emplace_back(MemoChange{MemoChange::Kind::Note, 7, 0, "Ligne 1\r\nLigne\t2 \\ fin"});
    SavedRun r;
    r.development_id = 7;
    r.selected_index = 1;
    r.running_index = 1;
    r.end_epoch = 1710513000;
    r.saved_at = 1710512800;
    r.boot_id = "b-2";
    r.end_boot_ms = 99'000;
    r.saved_boot_ms = 50'000;
    r.steps = {{0, 0, true, 420}, {1, 200, false, 300}};
    p.run_state = r;

    const std::string text = journal_text(p);
    EXPECT_NE(text.find("\t20.5\t"), std::string::npos) << "numbers never in the locale's form";
    PendingWrites back;
    ASSERT_TRUE(parse_journal(text, back));
    EXPECT_EQ(back.generation, "g-1");
    ASSERT_EQ(back.writes.size(), 3u);
    const auto& be = std::get<StepEnd>(back.writes[0]);
    EXPECT_EQ(be.scenario_name, e.scenario_name);
    EXPECT_EQ(be.step_label, e.step_label);
    EXPECT_DOUBLE_EQ(be.temp_c, 20.5);
    EXPECT_EQ(be.finished_at, e.finished_at);
    EXPECT_TRUE(be.corrected && be.counts_film);
    EXPECT_EQ(be.nominal_sec, 390);
    EXPECT_EQ(be.bottle_id, 12);
    EXPECT_DOUBLE_EQ(be.tank_films, 1.5);
    EXPECT_EQ(be.film_format, "120");
    EXPECT_TRUE(be.pushed);
    EXPECT_EQ(std::get<MemoChange>(back.writes[1]).delta, -1);
    EXPECT_EQ(std::get<MemoChange>(back.writes[2]).note, "Ligne 1\r\nLigne\t2 \\ fin");
    ASSERT_TRUE(back.run_state);
    EXPECT_EQ(back.run_state->boot_id, "b-2");
    EXPECT_EQ(back.run_state->end_boot_ms, 99'000);
    ASSERT_EQ(back.run_state->steps.size(), 2u);
    EXPECT_EQ(back.run_state->steps[1].remaining_sec, 200);
    EXPECT_TRUE(back.run_state->steps[0].finished);

    // A journal written before the bottles had 16 fields to a step end: it
    // still reads, as a step end that used no bottle.
    {
        std::string old = text;
        const std::size_t at = old.find("step_end\t");
        ASSERT_NE(at, std::string::npos);
        std::size_t end = old.find('\n', at);
        for (int field = 0; field < 4; ++field)
            end = old.rfind('\t', end - 1);
        old.erase(end, old.find('\n', at) - end);
        PendingWrites before;
        ASSERT_TRUE(parse_journal(old, before)) << old;
        const auto& oe = std::get<StepEnd>(before.writes.at(0));
        EXPECT_EQ(oe.bottle_id, 0);
        EXPECT_EQ(oe.nominal_sec, 390);
        EXPECT_DOUBLE_EQ(oe.memo_temp, 20.5);
    }

    // A damaged journal is not half read: it is refused whole.
    for (const std::string& bad :
         {std::string(), std::string("autre chose\n"), text.substr(0, text.find("generation")),
          text + "step_end\t1\n", text + "inconnu\n"}) {
        PendingWrites none;
        EXPECT_FALSE(parse_journal(bad, none)) << bad;
        EXPECT_TRUE(none.empty());
    }
}

// The warning stays on the information line while anything waits, under a
// status message and over the stock notice; it says what waits and why.
TEST_F(PendingTest, ALastingWarningSaysWhatWaits) {
    refuse();
    develop();
    start_or_pause(sv, timer);
    run_s(1);
    start_or_pause(sv, timer);
    const std::string warning =
        "Pas encore enregistré (la base refuse l'écriture) : la fin de "
        "« Révélateur » et l'état du décompte. Nouvel essai toutes les 5 s.";
    EXPECT_EQ(pending_warning(timer.pending), warning);
    DisplayModel m = build_display_model(timer, display, clock.tick, "Révélateur réutilisé");
    EXPECT_EQ(m.info.text, timer.status.text) << "the status message first, for its 3 s";
    run_s(4);
    m = build_display_model(timer, display, clock.tick, "Révélateur réutilisé");
    EXPECT_EQ(m.info.text, warning);
    EXPECT_EQ(m.info.colour, kDayPalette.warning);
    accept();
    run_s(1);
    while (!timer.pending.empty()) {
        clock.advance_ms(100);
        retry_pending(sv, timer);
    }
    m = build_display_model(timer, display, clock.tick, "Révélateur réutilisé");
    EXPECT_EQ(m.info.text, "Révélateur réutilisé");
}

// The base removed (or replaced) while the program runs: SQLite refuses
// every write to it; the run sees it, says so, and keeps what it could not
// write beside where the base was.
TEST_F(PendingTest, ABaseThatVanishesIsSaidAndWhatItRefusesIsKeptBeside) {
    start_or_pause(sv, timer);
    run_s(10);
    ASSERT_EQ(g_remove(places.database.c_str()), 0);
    clock.advance_ms(1000);
    retry_pending(sv, timer);
    EXPECT_TRUE(timer.pending.base_gone);
    EXPECT_EQ(pending_warning(timer.pending),
              "La base a disparu (Tempiro.db) : plus rien n'y est enregistré");
    start_or_pause(sv, timer); // a pause the base cannot take
    ASSERT_TRUE(timer.pending.run_state);
    EXPECT_TRUE(journal_exists());
    EXPECT_EQ(pending_warning(timer.pending),
              "La base a disparu (Tempiro.db) : plus rien n'y est enregistré ; l'état du "
              "décompte gardés à part pour le prochain lancement");
}

} // namespace
} // namespace tempiro::test
