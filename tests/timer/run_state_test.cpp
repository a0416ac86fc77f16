// The running state saved after every change, and the resume after a crash.
#include <gtest/gtest.h>
#include <memory>

#include "storage/schema.h"
#include "timer/run_state.h"
#include "timer_fixture.h"

namespace tempiro::test {
namespace {

// The tests drive the timer on a fake clock, read the run_state header and the run_steps rows back
// with SQL, then play a crash. For the crash, restart() closes the fixture's connection and starts
// a NextRun on the same database file, with the same clock, dialogs and windows. finish_startup()
// then asks the resume question and turns saving on. A test therefore queues its expected dialogs
// between the two calls. After restart() the fixture's db is closed, so checks go through
// again.sv.db.
constexpr const char* kTitle = "Timer labo photo";

// Another run of the program on the same file: its own connection, sounds
// and timer state.
struct NextRun {
    // sv is built from db, sounds and awake, and members are initialised in declaration order, so
    // these three must stay declared above it.
    NextRun(Clock& clock, Dialogs& dialogs, Windows& windows)
        : sv{db, clock, sounds, dialogs, windows, awake} {}
    Db db;
    RecordingSounds sounds;
    RecordingKeepAwake awake;
    Services sv;
    TimerState timer;
};

struct RunStateTest : TimerFixture {
    // Owned by the fixture and replaced by each restart(), so a reference from an earlier
    // restart() dangles after the next one.
    std::unique_ptr<NextRun> next;

    // Persistence goes on only after the scenario is loaded, as in a real start-up. The save that
    // follows leaves no header, since a fresh scenario has nothing to resume. The lengths, 390 s
    // (06:30) and 30 s, are the base of the figures in the tests below.
    std::int64_t load_dev() {
        auto id = load({"Dev", {step("Révélateur", 390, KindDeveloper), step("Arrêt", 30)}});
        timer.flags.persistence_enabled = true;
        save_run_state(sv, timer);
        return id;
    }

    struct Row {
        int position, remaining, finished, duration;
        bool operator==(const Row&) const = default;
    };
    // Sorted by position, so the vectors compare step by step. Positions count from 0 here, but
    // from 1 in the steps table that add_scenario() fills.
    std::vector<Row> saved_rows() {
        std::vector<Row> out;
        Stmt s(db, "SELECT position, remaining_sec, finished, duration_sec FROM run_steps "
                   "ORDER BY position");
        while (s.step())
            out.push_back({s.integer(0), s.integer(1), s.integer(2), s.integer(3)});
        return out;
    }
    // A column name cannot be a bound parameter, so it is joined into the SQL text; pass literals
    // only. The header is the single row with id 1.
    std::int64_t header(const char* column) {
        return db.query_int(std::string("SELECT ") + column + " FROM run_state WHERE id = 1");
    }

    // The program died; a new one starts on the same file, up to the
    // loading of the stored scenario.
    NextRun& restart() {
        // Closing without final_save() is what makes this a crash: the file keeps whatever the
        // last change saved.
        db.close();
        next = std::make_unique<NextRun>(clock, dialogs, windows);
        next->timer.flags.proc_root = timer.flags.proc_root;
        EXPECT_TRUE(open_database(next->db, places.database).ok);
        // The saved state is read while persistence is still off in the new run, so loading the
        // scenario afterwards cannot write over it.
        read_pending_run_state(next->sv, next->timer);
        if (!select_stored_scenario(next->sv, next->timer))
            show_no_active_scenario(next->sv, next->timer);
        return *next;
    }
    // The rest of the start-up: the prompt, then persistence on and one save.
    void finish_startup(NextRun& c) {
        // The prompt must come before the flag and the save: the save then writes the session as
        // resumed or refused, with the end instant on the present clock.
        resume_prompt(c.sv, c.timer);
        c.timer.flags.persistence_enabled = true;
        save_run_state(c.sv, c.timer);
    }
    using TimerFixture::at;
    // The using line above keeps the fixture's at(int) visible, which this overload would
    // otherwise hide.
    static RunStep& at(NextRun& c, int i) { return c.timer.steps.at(static_cast<size_t>(i)); }
};

// Starting and pausing would each save if the flag were on; here it keeps its initial value.
TEST_F(RunStateTest, NothingIsWrittenBeforePersistenceIsOn) {
    load({"Dev", {step("Révélateur", 390, KindDeveloper)}});
    start_or_pause(sv, timer);
    run_s(10);
    start_or_pause(sv, timer);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_state"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_steps"), 0);
}

TEST_F(RunStateTest, AFreshOrAllFinishedScenarioLeavesNothingToResume) {
    load({"Dev", {step("Arrêt", 30)}});
    timer.flags.persistence_enabled = true;
    // The move triggers a save, but nothing has run, finished or been corrected, so no header is
    // written.
    move_selection(sv, timer, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_state"), 0);
    start_or_pause(sv, timer);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_state"), 1);
    run_s(30); // the only step finished, none running
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_state"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_steps"), 0);
}

TEST_F(RunStateTest, EveryChangeIsSavedWithTheRunningTimeFromTheTick) {
    const auto id = load_dev();
    start_or_pause(sv, timer);
    // The fake clock stands still between the start and this line, so the saved instants can be
    // compared exactly.
    const auto start_wall = clock.wall_s;
    EXPECT_EQ(header("development_id"), id);
    EXPECT_EQ(header("running_index"), 0);
    EXPECT_EQ(header("end_epoch"), start_wall + 390);
    EXPECT_EQ(header("saved_at"), start_wall);
    EXPECT_EQ(saved_rows(), (std::vector<Row>{{0, 390, 0, 390}, {1, 30, 0, 30}}));

    run_s(10);
    // After 10 s the last pass showed 380. Another 1.5 s leaves 378.5 s, which is saved rounded up
    // as 379; a save relying on the last pass would have written 380.
    clock.advance_ms(1500); // no pass since: the save reads the tick itself
    move_selection(sv, timer, +1);
    EXPECT_EQ(header("selected_index"), 1);
    EXPECT_EQ(saved_rows()[0], (Row{0, 379, 0, 390}));
    EXPECT_EQ(header("end_epoch"), clock.wall_s + 379);

    move_selection(sv, timer, -1);
    start_or_pause(sv, timer); // pause
    // With nothing running the header holds -1 and no end instant, so the time left lives only in
    // the step's row.
    EXPECT_EQ(header("running_index"), -1);
    EXPECT_EQ(header("end_epoch"), 0);
    EXPECT_EQ(saved_rows()[0], (Row{0, 379, 0, 390}));

    reset_step(sv, timer, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_state"), 0) << "back to a fresh scenario";

    // A correction alone is worth saving, even though no step has run: the new length is both the
    // duration and the time left.
    apply_session_correction(sv, timer, 1, 45, 21.0);
    EXPECT_EQ(saved_rows(), (std::vector<Row>{{0, 390, 0, 390}, {1, 45, 0, 45}}));
}

TEST_F(RunStateTest, AFailedSaveLeavesThePreviousStateWhole) {
    load_dev();
    start_or_pause(sv, timer);
    run_s(10);
    start_or_pause(sv, timer);
    const auto before = saved_rows();
    ASSERT_EQ(before[0].remaining, 380);

    // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so the save
    // itself has to roll back; in_transaction() below checks that it did. A TEMP trigger belongs
    // to this connection and never reaches the file.
    db.execute("CREATE TEMP TRIGGER no_header BEFORE INSERT ON run_state "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    start_or_pause(sv, timer);
    // The timer goes on in memory from 380 to 370 while the saved rows stay at 380.
    run_s(10);
    start_or_pause(sv, timer);
    EXPECT_EQ(saved_rows(), before);
    EXPECT_EQ(header("running_index"), -1);
    EXPECT_FALSE(db.in_transaction());

    db.execute("DROP TRIGGER no_header");
    // Only the second step's row is refused, so the header and the first row can already be
    // written when the save fails. A header left with running_index 0 would show that they were
    // not taken back.
    db.execute("CREATE TEMP TRIGGER no_row BEFORE INSERT ON run_steps WHEN NEW.position = 1 "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    start_or_pause(sv, timer);
    EXPECT_EQ(saved_rows(), before) << "header and rows change together or not at all";
    EXPECT_EQ(header("running_index"), -1);
    EXPECT_FALSE(db.in_transaction());
}

TEST_F(RunStateTest, FinalSaveKeepsOnlyARunningCountdown) {
    load_dev();
    start_or_pause(sv, timer);
    run_s(10);
    start_or_pause(sv, timer);
    // A pause at 380 s is resumable after a crash, but not after a normal quit: final_save()
    // deletes it and turns persistence off.
    final_save(sv, timer);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_state"), 0) << "paused steps are not resumed";
    EXPECT_FALSE(timer.flags.persistence_enabled);

    // final_save() turned the flag off, so it is set again to try the other case: a step still
    // running at the quit, at 380 - 10 = 370 s.
    timer.flags.persistence_enabled = true;
    start_or_pause(sv, timer);
    run_s(10);
    final_save(sv, timer);
    EXPECT_EQ(header("running_index"), 0);
    EXPECT_EQ(saved_rows()[0].remaining, 370);
    EXPECT_FALSE(timer.flags.persistence_enabled);
    // Shut-down goes on (the melody stops, the timer is torn down): nothing
    // more is written.
    reset_step(sv, timer, 0);
    // Resetting the only step in progress normally deletes the header, as an earlier test shows.
    // It is still there because the flag is off.
    EXPECT_EQ(header("running_index"), 0);
}

// The wall clock set back by an hour between the crash and the restart: the
// saved end instant now lies far ahead, but a step never gets more than
// its own time back.
TEST_F(RunStateTest, AWallClockSetBackBeforeTheResumeGivesNoMoreThanTheStep) {
    load_dev();
    start_or_pause(sv, timer);
    run_s(150);
    // Only the wall clock moves, not the tick. The saved end is the start + 390 s and the clock
    // now reads the start - 3450 s, so the plain difference would be 3840 s; the step gets 390
    // back.
    clock.wall_s -= 3600;

    NextRun& again = restart();
    dialogs.expect_any(kTitle, Answer::Yes, Buttons::YesNo, Icon::Warning);
    finish_startup(again);
    dialogs.verify_all_answered();
    EXPECT_EQ(again.timer.running, 0);
    EXPECT_EQ(at(again, 0).RemainingSec, 390);
    // The countdown runs on the tick, in milliseconds, so the end is worked out again from the
    // present tick.
    EXPECT_EQ(at(again, 0).EndTick, clock.tick + 390'000);
    EXPECT_EQ(again.timer.status.text, "Session reprise : étape « Révélateur » en cours (06:30)");
    // What is saved again is on the clock as it now reads.
    EXPECT_EQ(again.sv.db.query_int("SELECT end_epoch FROM run_state"), clock.wall_s + 390);
}

TEST_F(RunStateTest, CrashDuringACountdownResumesWithTheTimeLeft) {
    load_dev();
    start_or_pause(sv, timer);
    run_s(150); // 04:00 on the display
    ASSERT_EQ(at(0).RemainingSec, 240);
    // The machine's time moves on without any timer pass, as when the program is not running.
    clock.sleep_s(60); // a minute until the restart

    NextRun& again = restart();
    EXPECT_TRUE(again.timer.flags.resume_pending);
    EXPECT_FALSE(again.timer.counting_down()) << "loading the scenario starts nothing";
    // The last save was the start of the step, since passes do not save. Its age is 150 + 60 = 210
    // s, shown as 3 min, and the time left is 390 - 210 = 180 s.
    dialogs.expect(kTitle,
                   "Une session interrompue a été retrouvée (3 min depuis le dernier "
                   "enregistrement).\n\nScénario : Dev\nÉtapes terminées : 0 / 2\n"
                   "Étape en cours : Révélateur (il reste 03:00)\n\n"
                   "Reprendre là où elle s'était arrêtée ?",
                   Answer::Yes, Buttons::YesNo, Icon::Warning);
    finish_startup(again);
    dialogs.verify_all_answered();

    EXPECT_FALSE(again.timer.flags.resume_pending);
    EXPECT_EQ(again.timer.running, 0);
    EXPECT_EQ(again.timer.selected, 0);
    EXPECT_EQ(at(again, 0).RemainingSec, 180);
    EXPECT_EQ(at(again, 0).EndTick, clock.tick + 180'000);
    EXPECT_EQ(again.timer.status.text, "Session reprise : étape « Révélateur » en cours (03:00)");
    EXPECT_TRUE(again.awake.on) << "the machine is kept awake again";

    // run_s() would drive the fixture's own timer, so the resumed one gets its passes here: 1800
    // of 100 ms make up the 180 s left. It must then end like an uninterrupted step, with its cues
    // and one log line.
    for (int i = 0; i < 1800; ++i) {
        clock.advance_ms(100);
        countdown_pass(again.sv, again.timer);
    }
    EXPECT_TRUE(at(again, 0).finished());
    EXPECT_EQ(again.sv.db.query_int("SELECT COUNT(*) FROM run_log"), 1);
    EXPECT_EQ(again.sounds.count("short"), 5);
    EXPECT_EQ(again.sounds.count("end"), 1);
}

TEST_F(RunStateTest, AStepThatEndedDuringTheInterruptionIsRecordedOnYesOnly) {
    // Yes has to come first: only its branch reopens the fixture's db, which restart() closed and
    // the next turn needs.
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        db.execute("DELETE FROM run_log");
        db.execute("UPDATE developments SET memo_films = 0, memo_stock_films = 0, "
                   "memo_last_date = 0");
        load_dev();
        start_or_pause(sv, timer);
        run_s(100);
        // The step had 390 - 100 = 290 s to go. After a sleep of 400 s it ended 110 s ago, the 1
        // min 50 s of the prompt, and the save is 100 + 400 = 500 s old, shown as 8 min.
        const std::int64_t ends_at = clock.wall_s + 290;
        clock.sleep_s(400); // ended 1 min 50 s before the restart

        NextRun& again = restart();
        dialogs.expect(kTitle,
                       "Une session interrompue a été retrouvée (8 min depuis le dernier "
                       "enregistrement).\n\nScénario : Dev\nÉtapes terminées : 0 / 2\n"
                       "Étape en cours : Révélateur (terminée il y a 1 min 50 s)\n\n"
                       "Reprendre là où elle s'était arrêtée ?",
                       answer, Buttons::YesNo, Icon::Warning);
        finish_startup(again);
        dialogs.verify_all_answered();
        EXPECT_TRUE(again.sounds.calls.empty()) << "no end cue";
        EXPECT_FALSE(again.awake.on);
        EXPECT_FALSE(again.timer.counting_down()) << "the next step is not started";
        // A No must leave no trace: the step is not finished, nothing is logged or counted, and
        // the saved state is gone.
        if (answer == Answer::No) {
            EXPECT_FALSE(at(again, 0).finished());
            EXPECT_EQ(again.sv.db.query_int("SELECT COUNT(*) FROM run_log"), 0);
            EXPECT_EQ(again.sv.db.query_int("SELECT memo_films FROM developments"), 0);
            EXPECT_EQ(again.sv.db.query_int("SELECT COUNT(*) FROM run_state"), 0);
            continue;
        }
        EXPECT_TRUE(at(again, 0).finished());
        EXPECT_EQ(at(again, 0).RemainingSec, 0);
        EXPECT_EQ(again.timer.selected, 1) << "the next bath is selected";
        EXPECT_EQ(at(again, 1).RemainingSec, 30);
        EXPECT_EQ(again.timer.status.text,
                  "Session reprise : l'étape « Révélateur » s'est terminée pendant "
                  "l'interruption");
        // The film was developed: logged at its end instant, and counted.
        EXPECT_EQ(again.sv.db.query_int("SELECT COUNT(*) FROM run_log"), 1);
        EXPECT_EQ(again.sv.db.query_int("SELECT finished_at FROM run_log"), ends_at);
        EXPECT_EQ(again.sv.db.query_int("SELECT duration_sec FROM run_log"), 390);
        EXPECT_EQ(again.sv.db.query_int("SELECT memo_films FROM developments"), 1);
        EXPECT_EQ(again.sv.db.query_int("SELECT memo_last_date FROM developments"), ends_at);
        EXPECT_EQ(again.timer.scenario.memo_films, 1) << "the information line shows it";
        // Still worth resuming: one step done, one to go.
        EXPECT_EQ(again.sv.db.query_int("SELECT running_index FROM run_state"), -1);
        // The save in finish_startup() already holds the new selection, so a second crash would
        // come back to the next bath.
        EXPECT_EQ(again.sv.db.query_int("SELECT selected_index FROM run_state"), 1);
        // Back to this test's own context for the second answer.
        again.sv.db.close();
        ASSERT_TRUE(open_database(db, places.database).ok);
        // Deleting the scenario takes its saved header along, so the next turn does not start with
        // this one's session.
        db.execute("DELETE FROM developments");
        again.sounds.calls.clear();
    }
}

TEST_F(RunStateTest, ASecondInstanceLeavesTheFirstOnesSavedStateAlone) {
    // A runs (process 4001); the user let B start on the same file.
    FakeProc proc(dir.file("proc"));
    proc.add(4001, "tempiro", "/opt/t/tempiro");
    timer.flags.proc_root = proc.root;
    // The instance is the process number, a space and the boot text. It is set before load_dev(),
    // so A's saves are made under it.
    timer.flags.instance = "4001 " + std::string(FakeProc::kBoot);
    load_dev();
    NextRun b(clock, dialogs, windows);
    b.timer.flags.proc_root = proc.root;
    ASSERT_TRUE(open_database(b.sv.db, places.database).ok);
    ASSERT_TRUE(select_stored_scenario(b.sv, b.timer));
    b.timer.flags.persistence_enabled = true;

    start_or_pause(sv, timer); // Space in A
    run_s(10);
    const auto a_rows = saved_rows();
    // A's process is still listed under proc_root, so the saved state counts as in use and not as
    // left by a crash.
    EXPECT_FALSE(read_pending_run_state(b.sv, b.timer))
        << "A's countdown is no crash to resume in B";
    move_selection(b.sv, b.timer, +1); // B's own changes save nothing over A's countdown
    start_or_pause(b.sv, b.timer);
    // run_s() makes passes for A's timer only, but B's countdown reads the same clock, so it moves
    // on too.
    run_s(1);
    pause_running(b.sv, b.timer);
    // B has only a paused step, for which final_save() would delete the saved state if it were B's
    // own.
    final_save(b.sv, b.timer); // B quits normally
    b.sv.db.close();
    EXPECT_EQ(header("running_index"), 0);
    EXPECT_EQ(saved_rows(), a_rows);

    // A is killed: the next start offers A's countdown.
    run_s(5);
    // With the process gone from proc_root, the same saved state becomes a crash to resume.
    proc.end(4001);
    clock.sleep_s(20);
    NextRun& again = restart();
    EXPECT_TRUE(again.timer.flags.resume_pending);
    // A's last save was its start: 10 + 1 + 5 + 20 = 36 s ago, which leaves 390 - 36 = 354 s, or
    // 05:54.
    dialogs.expect(kTitle,
                   "Une session interrompue a été retrouvée (36 s depuis le dernier "
                   "enregistrement).\n\nScénario : Dev\nÉtapes terminées : 0 / 2\n"
                   "Étape en cours : Révélateur (il reste 05:54)\n\n"
                   "Reprendre là où elle s'était arrêtée ?",
                   Answer::Yes, Buttons::YesNo, Icon::Warning);
    finish_startup(again);
    dialogs.verify_all_answered();
    EXPECT_EQ(again.timer.running, 0);
}

// Seconds are left out when zero (60) and from one hour on: 7500 s is 2 h 05 min, with the minutes
// on two digits. A negative age, possible when the wall clock was set back, reads as 0 s.
TEST(EndedAgo, SecondsThenMinutesAndSecondsThenHours) {
    EXPECT_EQ(ended_ago_text(0), "0 s");
    EXPECT_EQ(ended_ago_text(59), "59 s");
    EXPECT_EQ(ended_ago_text(60), "1 min");
    EXPECT_EQ(ended_ago_text(200), "3 min 20 s");
    EXPECT_EQ(ended_ago_text(3599), "59 min 59 s");
    EXPECT_EQ(ended_ago_text(7500), "2 h 05 min");
    EXPECT_EQ(ended_ago_text(-5), "0 s");
}

TEST_F(RunStateTest, APausedSessionComesBackAsItWas) {
    load_dev();
    start_or_pause(sv, timer);
    run_s(390); // Révélateur finished
    EXPECT_EQ(timer.selected, 1) << "the next step is selected after an end";
    start_or_pause(sv, timer);
    run_s(12);
    start_or_pause(sv, timer); // Arrêt paused at 18 s
    // The time away is not taken off a paused step: it keeps 30 - 12 = 18 s. The 45 s only show as
    // the age of the save, and the prompt names no step in progress.
    clock.sleep_s(45);

    NextRun& again = restart();
    dialogs.expect(kTitle,
                   "Une session interrompue a été retrouvée (45 s depuis le dernier "
                   "enregistrement).\n\nScénario : Dev\nÉtapes terminées : 1 / 2\n\n"
                   "Reprendre là où elle s'était arrêtée ?",
                   Answer::Yes, Buttons::YesNo, Icon::Warning);
    finish_startup(again);
    EXPECT_EQ(again.timer.status.text, "Session reprise (aucun décompte en cours)");
    EXPECT_TRUE(at(again, 0).finished());
    EXPECT_EQ(at(again, 1).RemainingSec, 18);
    EXPECT_FALSE(at(again, 1).finished());
    EXPECT_EQ(again.timer.selected, 1);
    EXPECT_FALSE(again.timer.counting_down());
}

TEST_F(RunStateTest, ChangedDurationsResumeAsSessionCorrections) {
    const auto id = load_dev();
    apply_session_correction(sv, timer, 0, 420, 22.0);
    start_or_pause(sv, timer);
    run_s(20);
    // Position 2 is the second step. Its stored length changes from 30 to 45 s after the session
    // was saved.
    db.execute("UPDATE steps SET duration_sec = 45 WHERE development_id = ? AND position = 2",
               {id});

    NextRun& again = restart();
    dialogs.expect_any(kTitle, Answer::Yes, Buttons::YesNo, Icon::Warning);
    finish_startup(again);
    // The saved row gives the duration and the scenario as now stored gives the nominal length; a
    // difference marks the step as corrected. So 420 against 390 does, and so does 30 against 45,
    // though nobody corrected that step in the session.
    EXPECT_EQ(at(again, 0).DurationSec, 420);
    EXPECT_EQ(at(again, 0).NominalSec, 390);
    EXPECT_TRUE(at(again, 0).SessionCorrected);
    EXPECT_DOUBLE_EQ(at(again, 0).CorrectedTempC, 0.0) << "the temperature is not saved";
    EXPECT_EQ(at(again, 0).RemainingSec, 400);
    EXPECT_EQ(at(again, 1).DurationSec, 30);
    EXPECT_EQ(at(again, 1).NominalSec, 45);
    EXPECT_TRUE(at(again, 1).SessionCorrected);
}

TEST_F(RunStateTest, AScenarioWithAnotherNumberOfStepsCannotBeResumed) {
    const auto id = load_dev();
    start_or_pause(sv, timer);
    run_s(20);
    // The scenario now has three steps against two saved rows, which can no longer be matched.
    db.execute("INSERT INTO steps (development_id, position, label, duration_sec) "
               "VALUES (?, 3, 'Lavage', 600)",
               {id});

    NextRun& again = restart();
    // The question still comes first; the mismatch is reported only after a Yes, in a second
    // dialog.
    dialogs.expect_any(kTitle, Answer::Yes, Buttons::YesNo, Icon::Warning);
    dialogs.expect(kTitle,
                   "Cette session ne peut pas être reprise (le scénario a changé ou n'existe "
                   "plus).",
                   Answer::Ok, Buttons::Ok, Icon::Information);
    finish_startup(again);
    dialogs.verify_all_answered();
    EXPECT_EQ(again.sv.db.query_int("SELECT COUNT(*) FROM run_state"), 0);
    EXPECT_EQ(again.sv.db.query_int("SELECT COUNT(*) FROM run_steps"), 0);
    // The refused session must not be applied in part: the new scenario stays loaded with every
    // step at its full time.
    EXPECT_EQ(again.timer.steps.size(), 3u);
    EXPECT_FALSE(again.timer.counting_down());
    for (const auto& s : again.timer.steps)
        EXPECT_EQ(s.RemainingSec, s.DurationSec);
}

TEST_F(RunStateTest, NoDeletesTheSavedStateAndKeepsTheScenarioReady) {
    load_dev();
    start_or_pause(sv, timer);
    run_s(20);
    NextRun& again = restart();
    dialogs.expect_any(kTitle, Answer::No, Buttons::YesNo, Icon::Warning);
    finish_startup(again);
    EXPECT_FALSE(again.timer.flags.resume_pending);
    // The save at the end of finish_startup() does not bring the header back, because the scenario
    // is fresh again at 390 s.
    EXPECT_EQ(again.sv.db.query_int("SELECT COUNT(*) FROM run_state"), 0);
    EXPECT_EQ(again.timer.title, "Dev");
    EXPECT_EQ(at(again, 0).RemainingSec, 390);
    EXPECT_FALSE(again.timer.counting_down());
    EXPECT_TRUE(again.timer.status.text.empty());
}

TEST_F(RunStateTest, AScenarioSetAsideIsDiscardedWithoutAQuestion) {
    const auto id = load_dev();
    add_scenario({"Autre", {step("X", 10)}});
    start_or_pause(sv, timer);
    run_s(20);
    db.execute("UPDATE developments SET active = 0 WHERE id = ?", {id});
    NextRun& again = restart();
    // The saved state is still pending after the load, although another scenario was selected;
    // resume_prompt() is what discards it.
    EXPECT_TRUE(again.timer.flags.resume_pending);
    finish_startup(again); // no dialog expected
    EXPECT_FALSE(again.timer.flags.resume_pending);
    EXPECT_EQ(again.sv.db.query_int("SELECT COUNT(*) FROM run_state"), 0);
    EXPECT_EQ(again.timer.title, "Autre");
}

TEST_F(RunStateTest, AHeaderWithoutStepsIsNotPendingAndIsDeleted) {
    const auto id = load_dev();
    // The id is free, because the save in load_dev() wrote no header for the fresh scenario.
    db.execute("INSERT INTO run_state (id, development_id, selected_index, running_index, "
               "end_epoch, saved_at) VALUES (1, ?, 0, -1, 0, 0)",
               {id});
    EXPECT_FALSE(read_pending_run_state(sv, timer));
    EXPECT_FALSE(timer.flags.resume_pending);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_state"), 0);

    // Deleting the scenario takes the header with it; the rows left over
    // are ignored, then removed by the next delete.
    start_or_pause(sv, timer);
    // run_state follows the deleted scenario but run_steps does not, so rows can outlive their
    // header.
    db.execute("DELETE FROM developments WHERE id = ?", {id});
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_state"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM run_steps"), 0);
    EXPECT_FALSE(read_pending_run_state(sv, timer));
    clear_run_state(sv, timer);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_steps"), 0);
}

// Unlike ended_ago_text(), seconds are dropped from one minute on: 90 s is 1 min. Hours are not
// turned into days, so 90000 s is 25 h 00 min.
TEST(SaveAge, MinutesFromOneMinuteHoursFromOneHour) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {-5, "0 s"},           {0, "0 s"},           {45, "45 s"},
        {59, "59 s"},          {60, "1 min"},        {90, "1 min"},
        {3599, "59 min"},      {3600, "1 h 00 min"}, {7500, "2 h 05 min"},
        {90000, "25 h 00 min"}};
    for (const auto& [s, text] : cases)
        EXPECT_EQ(save_age_text(s), text) << s;
}

} // namespace
} // namespace tempiro::test
