// The countdown engine: exact times, cues, pauses, step ends and sleeps.
#include <gtest/gtest.h>

#include "app/context.h"
#include "base/values.h"
#include "storage/settings.h"
#include "timer/agitation.h"
#include "timer_fixture.h"

namespace tempiro::test {
namespace {

// Drives the countdown on a fake clock and checks what it leaves in the timer, the sounds, the
// settings and the database. Time moves only when a test moves it, and the countdown notices only
// at its next pass, so a test can put a key press, a long gap or a machine sleep between two
// passes. A start fixes an end instant in ticks, and the seconds shown are what is left until
// then, rounded up. The tests of clock changes build their own clock and timer over the shared
// fake one; the others use the fixture's.
struct EngineTest : TimerFixture {
    // Two plain steps, no agitation, so that only the countdown's own cues sound.
    std::int64_t load_plain() {
        // 390 s reads 06:30. The two lengths differ so that a test can tell which step a time
        // belongs to. The result is the scenario's id, for tests that read its rows again.
        return load({"Plain", {step("Révélateur", 390, KindDeveloper), step("Arrêt", 30)}});
    }
};

TEST_F(EngineTest, StartShowsTheFullTimeThenCountsWholeSecondsDown) {
    load_plain();
    start_or_pause(sv, timer);
    EXPECT_EQ(format_duration(at(0).RemainingSec), "06:30");
    // After 999 ms, 389.001 s are left, which round up to 390, so the display has not moved. One
    // millisecond more leaves exactly 389 s, shown as 06:29.
    clock.advance_ms(999);
    pass();
    EXPECT_EQ(format_duration(at(0).RemainingSec), "06:30");
    clock.advance_ms(1);
    pass();
    EXPECT_EQ(format_duration(at(0).RemainingSec), "06:29");
}

TEST_F(EngineTest, ShortCueOnceForEachOfTheLastFiveSecondsThenTheEndCueOnce) {
    load_plain();
    start_or_pause(sv, timer);
    std::vector<int> cue_seconds;
    size_t seen = 0;
    // The tick limit only keeps the loop from running forever if the step fails to end: the end is
    // due at tick 391'000, well below 400'000.
    while (timer.counting_down() && clock.tick < 400'000) {
        clock.advance_ms(100);
        pass();
        // Only sounds added by this pass are looked at, so the seconds noted are those on display
        // when the cue was given. Going through the whole list each time would note old cues
        // again.
        for (; seen < sounds.calls.size(); ++seen)
            if (sounds.calls[seen] == "short") cue_seconds.push_back(at(0).RemainingSec);
    }
    EXPECT_EQ(cue_seconds, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(sounds.count("end"), 1);
    // The fake clock starts at tick 1000, and passes of 100 ms divide 390 s evenly, so one pass
    // falls exactly on the end instant.
    EXPECT_EQ(clock.tick, 1000 + 390'000); // ended exactly at its end instant
    EXPECT_TRUE(at(0).finished());
    EXPECT_EQ(at(0).RemainingSec, 0);
    EXPECT_EQ(at(0).EndTick, 0);
    EXPECT_EQ(timer.selected, 1) << "the next step is selected";
    EXPECT_FALSE(timer.counting_down()) << "but never started";
    EXPECT_FALSE(at(1).finished());
    EXPECT_EQ(at(1).EndTick, 0);
    // Five more seconds of passes must neither repeat the end cue nor add a second row to the log.
    run_s(5);
    EXPECT_EQ(sounds.count("end"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_log"), 1);
}

TEST_F(EngineTest, PauseRoundsUpAndTheRestartEndsThatMuchLater) {
    load_plain();
    start_or_pause(sv, timer);
    // 390'000 - 139'800 leaves 250'200 ms. The pause keeps whole seconds only and rounds up, hence
    // 251: a pause can give the bath a fraction of a second, never take one away.
    run_ms(139'800); // 250.2 s left
    start_or_pause(sv, timer);
    EXPECT_FALSE(timer.counting_down());
    EXPECT_EQ(at(0).RemainingSec, 251);
    EXPECT_EQ(at(0).EndTick, 0);
    EXPECT_FALSE(at(0).finished());

    run_s(60); // paused: nothing moves
    EXPECT_EQ(at(0).RemainingSec, 251);

    start_or_pause(sv, timer);
    // The restart counts from the rounded 251 s, not from the 250.2 s that were really left. After
    // 250'999 ms one millisecond remains, still shown as 1, and the next one ends the step.
    clock.advance_ms(250'999);
    pass();
    EXPECT_TRUE(timer.counting_down());
    EXPECT_EQ(at(0).RemainingSec, 1);
    clock.advance_ms(1);
    pass();
    EXPECT_TRUE(at(0).finished());
}

TEST_F(EngineTest, StartingAnotherStepPausesTheRunningOneAtItsLastPass) {
    load_plain();
    start_or_pause(sv, timer);
    run_s(10);
    EXPECT_EQ(at(0).RemainingSec, 380);
    // 10.6 s have now gone by, so 379.4 s are left, and rounded up that is the same 380 the last
    // pass showed.
    clock.advance_ms(600); // no pass since
    move_selection(sv, timer, +1);
    EXPECT_TRUE(timer.counting_down()) << "moving the selection does not stop a countdown";
    start_or_pause(sv, timer);
    EXPECT_EQ(timer.running, 1);
    EXPECT_EQ(at(0).RemainingSec, 380);
    EXPECT_EQ(at(0).EndTick, 0);
    EXPECT_FALSE(at(0).finished());
    // The new step counts from the instant of the key press, not from the last pass 600 ms
    // earlier, so it gets its full 30 s.
    EXPECT_EQ(at(1).EndTick, clock.tick + 30'000);
    run_s(5);
    EXPECT_EQ(at(0).RemainingSec, 380);
    EXPECT_EQ(at(1).RemainingSec, 25);
}

TEST_F(EngineTest, StartOnAFinishedStepRestartsItFromItsFullDuration) {
    load({"S", {step("Arrêt", 30)}});
    start_or_pause(sv, timer);
    run_s(30);
    ASSERT_TRUE(at(0).finished());
    start_or_pause(sv, timer);
    EXPECT_TRUE(timer.counting_down());
    EXPECT_FALSE(at(0).finished());
    EXPECT_EQ(at(0).RemainingSec, 30);
    // The second run sounds everything again: five short cues and one end cue for each run, so 10
    // and 2 in all. This needs the memory of the last short cue to start afresh with the
    // countdown.
    run_s(30);
    EXPECT_EQ(sounds.count("end"), 2);
    EXPECT_EQ(sounds.count("short"), 10);
}

TEST_F(EngineTest, AModalGapCostsNoTimeAndAStepEndedMeanwhileFinishesOnce) {
    load({"S", {step("Long", 60), step("Court", 20)}});
    start_or_pause(sv, timer);
    run_s(5);
    // The end instant does not move while no pass runs, so the next pass sees 5 + 30 = 35 s gone
    // out of 60, and shows 25.
    clock.advance_ms(30'000); // a dialog held the loop
    pass();
    EXPECT_EQ(at(0).RemainingSec, 25);
    EXPECT_EQ(timer.last_short_cue_sec, -999);

    // The reset stops the first step, so the start below begins the second one with nothing else
    // counting.
    reset_step(sv, timer, 0);
    move_selection(sv, timer, +1);
    start_or_pause(sv, timer);
    run_s(5);
    // 35 s have gone by for a 20 s step, so it ended 15 s before this pass. The pass finishes it
    // at once and does not play the short cues it missed.
    clock.advance_ms(30'000);
    pass();
    EXPECT_TRUE(at(1).finished());
    EXPECT_EQ(sounds.count("end"), 1);
    EXPECT_EQ(sounds.count("short"), 0) << "the last seconds passed while no pass ran";
    run_s(3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_log"), 1);
    EXPECT_EQ(db.query_text("SELECT step_label FROM run_log"), "Court");
}

// A sleep shows as the seconds clock moving on while the tick stands still. Jumps below three
// seconds are left alone, since the two clocks may differ a little without any sleep.
TEST_F(EngineTest, WallJumpsOfTwoSecondsAreIgnoredAndThreeOrMoreCaughtUp) {
    load({"S", {step("Lavage", 600)}});
    start_or_pause(sv, timer);
    run_s(10);
    ASSERT_EQ(at(0).RemainingSec, 590);

    clock.sleep_s(2);
    run_ms(100);
    EXPECT_EQ(at(0).RemainingSec, 590);
    EXPECT_EQ(timer.flags.slept_seconds, 0);

    // The 2 s ignored above are not added to these 3: 600 - 10.2 - 3 = 586.8, shown as 587. Had
    // they been kept, 585 would show.
    clock.sleep_s(3);
    run_ms(100);
    EXPECT_EQ(at(0).RemainingSec, 587);
    EXPECT_EQ(timer.flags.slept_seconds, 3);
    run_s(5);
    EXPECT_EQ(timer.flags.slept_seconds, 3) << "one sleep is counted once";
    EXPECT_EQ(at(0).RemainingSec, 582);

    timer.flags.slept_seconds = 0; // the main loop reports and clears it
    // About 582 s were left, less than the 600 s slept, so catching up takes the step past its
    // end, and the same pass finishes it and logs it.
    clock.sleep_s(600);            // the step ended during the sleep
    run_ms(100);
    EXPECT_EQ(timer.flags.slept_seconds, 600);
    EXPECT_TRUE(at(0).finished());
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_log"), 1);
}

TEST_F(EngineTest, ASleepIsReportedOnceAfterThePassThatCaughtItUp) {
    load({"S", {step("Lavage", 1200)}});
    start_or_pause(sv, timer);
    run_s(10);
    EXPECT_FALSE(report_sleep(sv, timer));
    // The sleep counts as bath time: 1200 - 10.1 - 600 = 589.9, shown as 590. The message gives
    // the 600 s as 10:00.
    clock.sleep_s(600);
    run_ms(100);
    EXPECT_TRUE(report_sleep(sv, timer));
    EXPECT_EQ(timer.status.text, "L'ordinateur s'est mis en veille 10:00 : le décompte a été "
                                 "rattrapé, vérifiez vos temps");
    EXPECT_EQ(at(0).RemainingSec, 590);
    // The status is emptied so that a second report, if one came, could be seen.
    timer.status = {};
    run_s(1);
    EXPECT_FALSE(report_sleep(sv, timer));
    EXPECT_TRUE(timer.status.text.empty());
}

// A daylight-saving change moves the local wall clock by an hour while the
// machine stays awake: the bath must not be cut short.
TEST_F(EngineTest, AWallClockSetForwardIsNotASleep) {
    // The shift touches wall() alone, while the tick and boot_s() go on together. A sleep must
    // therefore be judged by boot_s(), or the hour would be taken for one and end the 390 s bath.
    struct DstClock final : Clock {
        FakeClock& base;
        std::int64_t shift = 0;
        explicit DstClock(FakeClock& b) : base(b) {}
        std::int64_t tick_ms() override { return base.tick; }
        std::int64_t wall() override { return base.wall_s + shift; }
        std::int64_t boot_s() override { return base.wall_s; }
    } dst(clock);
    // The fixture's services hold the plain fake clock, so this test needs its own set and its own
    // timer. Advancing the fixture's clock still moves time here, because dst reads it.
    const Services local{db, dst, sounds, dialogs, windows, awake};
    TimerState t;
    add_scenario({"S", {step("Révélateur", 390, KindDeveloper)}});
    ASSERT_TRUE(select_stored_scenario(local, t));
    start_or_pause(local, t);
    for (int i = 0; i < 100; ++i) {
        clock.advance_ms(100);
        countdown_pass(local, t);
    }
    dst.shift = 3600;
    // 100 passes and then 10, of 100 ms each, make 11 s: 390 - 11 = 379.
    for (int i = 0; i < 10; ++i) {
        clock.advance_ms(100);
        countdown_pass(local, t);
    }
    EXPECT_EQ(t.flags.slept_seconds, 0);
    EXPECT_EQ(t.steps[0].RemainingSec, 379);
    EXPECT_TRUE(t.counting_down());
}

// The wall clock set back during a countdown (by hand, or by a time
// server): the tick keeps the bath's time, whether or not the machine has a
// boot counter beside the wall clock.
TEST_F(EngineTest, AWallClockSetBackChangesNoCountdown) {
    // Without a boot counter, boot_s() falls back to the wall clock, so the shift reaches it too
    // and it seems to run backwards. A backward jump must not move the end instant.
    struct SetBackClock final : Clock {
        FakeClock& base;
        std::int64_t shift = 0;
        bool boot_counter = true;
        explicit SetBackClock(FakeClock& b) : base(b) {}
        std::int64_t tick_ms() override { return base.tick; }
        std::int64_t wall() override { return base.wall_s + shift; }
        std::int64_t boot_s() override { return boot_counter ? base.wall_s : wall(); }
    };
    add_scenario({"S", {step("Révélateur", 390, KindDeveloper)}});
    // Each round has a new timer and a clock with no shift yet. The fake clock under them simply
    // runs on, so the end is compared with this round's own end_tick.
    for (bool boot_counter : {true, false}) {
        SCOPED_TRACE(boot_counter ? "with a boot counter" : "wall clock only");
        SetBackClock back(clock);
        back.boot_counter = boot_counter;
        const Services local{db, back, sounds, dialogs, windows, awake};
        TimerState t;
        ASSERT_TRUE(select_stored_scenario(local, t));
        start_or_pause(local, t);
        const std::int64_t end_tick = t.steps[0].EndTick;
        for (int i = 0; i < 100; ++i) {
            clock.advance_ms(100);
            countdown_pass(local, t);
        }
        back.shift = -3600;
        for (int i = 0; i < 10; ++i) {
            clock.advance_ms(100);
            countdown_pass(local, t);
        }
        EXPECT_EQ(t.flags.slept_seconds, 0);
        EXPECT_EQ(t.steps[0].EndTick, end_tick);
        EXPECT_EQ(t.steps[0].RemainingSec, 379);
        // It ends when its tick says so, not an hour later.
        while (t.counting_down()) {
            clock.advance_ms(100);
            countdown_pass(local, t);
        }
        // With a pass every 100 ms, the one that finishes the step comes less than 100 ms after
        // the end instant.
        EXPECT_GE(clock.tick, end_tick);
        EXPECT_LT(clock.tick, end_tick + 100);
    }
}

TEST_F(EngineTest, HoursOfRegularPassesNeverLookLikeASleep) {
    load({"S", {step("Lavage", 3 * 3600)}});
    start_or_pause(sv, timer);
    // Uneven passes, as a busy machine gives them.
    for (int i = 0; timer.counting_down(); ++i) {
        // Every seventh pass comes just under two seconds after the one before. Over three hours,
        // the small differences between whole seconds and ticks must not add up to a sleep.
        clock.advance_ms(i % 7 == 0 ? 1999 : 100);
        pass();
    }
    EXPECT_EQ(timer.flags.slept_seconds, 0);
    // Finished at the first pass at or after its end instant, not earlier.
    EXPECT_GE(clock.tick, 1000 + 3 * 3600 * 1000);
    // The pass before the last came ahead of the end instant, and the longest gap is 1999 ms, so
    // the finish is less than that late.
    EXPECT_LT(clock.tick, 1000 + 3 * 3600 * 1000 + 1999);
}

TEST_F(EngineTest, NoSleepDetectionWhileNothingCountsDown) {
    load({"S", {step("Lavage", 600)}});
    pass();
    clock.sleep_s(600);
    pass();
    EXPECT_EQ(timer.flags.slept_seconds, 0);
    // Nor across a pause: the baseline restarts with the countdown.
    start_or_pause(sv, timer);
    run_s(1);
    start_or_pause(sv, timer);
    // This sleep falls within the pause, so it costs the bath nothing: one second before it and
    // one after leave 598 of 600.
    clock.sleep_s(300);
    start_or_pause(sv, timer);
    run_s(1);
    EXPECT_EQ(timer.flags.slept_seconds, 0);
    EXPECT_EQ(at(0).RemainingSec, 598);
}

TEST_F(EngineTest, PausingAfterTheEndInstantFinishesTheStep) {
    load({"S", {step("Arrêt", 30)}});
    start_or_pause(sv, timer);
    run_s(29);
    // 30.5 s have gone by, half a second past the end. The key must finish the step with its cue
    // and its log row, not leave it paused with no time left.
    clock.advance_ms(1500); // the key comes before the pass
    start_or_pause(sv, timer);
    EXPECT_TRUE(at(0).finished());
    EXPECT_FALSE(timer.counting_down());
    EXPECT_EQ(sounds.count("end"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_log"), 1);
}

TEST_F(EngineTest, ResetGivesBackTheFullTimeAndStopsTheCountdown) {
    load_plain();
    start_or_pause(sv, timer);
    run_s(20);
    reset_step(sv, timer, 0);
    EXPECT_FALSE(timer.counting_down());
    EXPECT_EQ(at(0).RemainingSec, 390);
    EXPECT_EQ(at(0).EndTick, 0);
    reset_step(sv, timer, 7); // no such step: nothing happens
    reset_step(sv, timer, -1);
    EXPECT_EQ(at(0).RemainingSec, 390);
}

TEST_F(EngineTest, SelectionWrapsAtBothEnds) {
    load({"S", {step("A", 10), step("B", 10), step("C", 10)}});
    move_selection(sv, timer, -1);
    EXPECT_EQ(timer.selected, 2);
    move_selection(sv, timer, +1);
    EXPECT_EQ(timer.selected, 0);
    move_selection(sv, timer, +1);
    EXPECT_EQ(timer.selected, 1);
}

TEST_F(EngineTest, LeftAndRightWrapButNotWithOneScenarioNorWhileCounting) {
    load({"Seul", {step("A", 10)}});
    next_scenario(sv, timer, +1);
    EXPECT_EQ(timer.title, "Seul");

    // The last number orders the scenarios, so the round is A, B, C: one step back from A lands on
    // C, and one forward from C is A again.
    const auto b = add_scenario({"B", {step("B1", 10)}, 20});
    const auto c = add_scenario({"C", {step("C1", 10)}, 30});
    const auto a = timer.scenario_id;
    ASSERT_TRUE(select_scenario_by_id(sv, timer, a));
    next_scenario(sv, timer, -1);
    EXPECT_EQ(timer.scenario_id, c);
    next_scenario(sv, timer, +1);
    EXPECT_EQ(timer.scenario_id, a);
    next_scenario(sv, timer, +1);
    EXPECT_EQ(timer.scenario_id, b);
    // The choice is stored as it is made, so that select_stored_scenario can find it later.
    EXPECT_EQ(read_setting_text(db, settings::selected_development_id), std::to_string(b));

    start_or_pause(sv, timer);
    next_scenario(sv, timer, +1);
    next_scenario(sv, timer, -1);
    EXPECT_EQ(timer.scenario_id, b);
    EXPECT_TRUE(timer.counting_down());
}

TEST_F(EngineTest, SelectingLoadsOwnStepsThenTheSequenceStepsAllReady) {
    db.execute("INSERT INTO sequences (name) VALUES ('Suite')");
    const auto seq = db.last_insert_id();
    // The rows go in with position 2 before position 1, so the order checked below can only come
    // from the position, not from the insertion.
    db.execute("INSERT INTO sequence_steps (sequence_id, position, label, duration_sec, "
               "agit_mode) VALUES (?, 2, 'Lavage', 600, 0), (?, 1, 'Fixateur', 300, 2)",
               {seq, seq});
    const auto id = add_scenario({"Lié", {step("Révélateur", 390, KindDeveloper)}});
    db.execute("UPDATE developments SET sequence_id = ? WHERE id = ?", {seq, id});

    // One step of its own and two from the sequence; its own comes first.
    ASSERT_EQ(load_step_list(sv, timer, id), 3);
    ASSERT_TRUE(select_scenario_by_id(sv, timer, id));
    ASSERT_EQ(timer.steps.size(), 3u);
    EXPECT_EQ(at(0).Kind, KindDeveloper);
    EXPECT_EQ(at(1).Label, "Fixateur");
    EXPECT_EQ(at(1).Kind, KindOther);
    EXPECT_EQ(at(1).Agit.Mode, AgitationMode::Scheduled);
    EXPECT_EQ(at(2).Label, "Lavage");
    for (const auto& s : timer.steps) {
        EXPECT_EQ(s.RemainingSec, s.DurationSec);
        EXPECT_EQ(s.NominalSec, s.DurationSec);
        EXPECT_FALSE(s.finished() || s.SessionCorrected);
    }
    EXPECT_EQ(timer.title, "Lié");
    EXPECT_EQ(timer.scenario.id, id);
}

TEST_F(EngineTest, StoredScenarioIsSelectedOrElseTheFirst) {
    add_scenario({"A", {step("A1", 10)}, 1});
    const auto b = add_scenario({"B", {step("B1", 10)}, 2});
    write_setting(db, settings::selected_development_id, b);
    ASSERT_TRUE(select_stored_scenario(sv, timer));
    EXPECT_EQ(timer.title, "B");
    EXPECT_EQ(timer.scenario_pos, 1);

    // No scenario has this id, so the selection falls back to the first one and still succeeds.
    write_setting(db, settings::selected_development_id, 9999);
    ASSERT_TRUE(select_stored_scenario(sv, timer));
    EXPECT_EQ(timer.title, "A");
    EXPECT_TRUE(select_scenario_by_id(sv, timer, 12345)); // absent: the first one
    EXPECT_EQ(timer.title, "A");
}

TEST_F(EngineTest, WithoutActiveScenarioTheTimerIsEmptied) {
    const auto id = load({"A", {step("A1", 10)}});
    // With this flag set, the start saves the running state, which gives the emptying below some
    // rows to remove.
    timer.flags.persistence_enabled = true;
    start_or_pause(sv, timer);
    ASSERT_EQ(count("SELECT COUNT(*) FROM run_state"), 1);
    // The only scenario is switched off while its step counts down, so emptying the timer must
    // also stop the countdown and drop its saved state.
    db.execute("UPDATE developments SET active = 0 WHERE id = ?", {id});

    show_no_active_scenario(sv, timer);
    EXPECT_EQ(timer.title, "Aucun scénario actif");
    EXPECT_EQ(timer.scenario_id, 0);
    EXPECT_TRUE(timer.steps.empty());
    EXPECT_TRUE(timer.scenarios.empty());
    EXPECT_FALSE(timer.counting_down());
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_state"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_steps"), 0);
    EXPECT_FALSE(awake.on) << "the machine may sleep again once the countdown stopped";
    EXPECT_FALSE(select_stored_scenario(sv, timer));

    // Every command on the empty timer does nothing.
    start_or_pause(sv, timer);
    move_selection(sv, timer, 1);
    reset_step(sv, timer, 0);
    pass();
    EXPECT_FALSE(timer.counting_down());
    EXPECT_FALSE(apply_session_correction(sv, timer, 0, 60, 20.0));

    // It tries the stored scenario once more first.
    db.execute("UPDATE developments SET active = 1 WHERE id = ?", {id});
    show_no_active_scenario(sv, timer);
    EXPECT_EQ(timer.title, "A");
}

// The machine is kept awake exactly while a step counts down: told once when
// a countdown starts and once when it stops (tests/app holds the inhibitor
// it starts to the same).
TEST_F(EngineTest, TheMachineIsKeptAwakeWhileAStepCountsDown) {
    load_plain();
    start_or_pause(sv, timer);
    run_s(3);
    EXPECT_TRUE(awake.on);
    EXPECT_EQ(awake.changes, 1);
    move_selection(sv, timer, +1);
    start_or_pause(sv, timer); // another step: still one countdown
    run_s(1);
    EXPECT_EQ(awake.changes, 1);

    start_or_pause(sv, timer); // pause
    EXPECT_FALSE(awake.on);
    run_s(1);
    start_or_pause(sv, timer);
    EXPECT_TRUE(awake.on);
    // The step ran one second before its pause, so 29 s are left and it ends within these 30.
    run_s(30); // the step ends
    EXPECT_FALSE(awake.on);
    // On at the first start, off at the pause, on at the restart, off at the end: four changes.
    // Moving to the other step made none.
    EXPECT_EQ(awake.changes, 4);
    EXPECT_TRUE(timer.status.text.empty());
}

TEST_F(EngineTest, SessionCorrectionChangesTheDurationForThisSessionOnly) {
    const auto id = load_plain();
    // The correction replaces the duration and the time left, while NominalSec keeps the stored
    // 390 s. That is how a later return to the nominal time can be recognised.
    EXPECT_TRUE(apply_session_correction(sv, timer, 0, 420, 22.0));
    EXPECT_EQ(at(0).DurationSec, 420);
    EXPECT_EQ(at(0).RemainingSec, 420);
    EXPECT_TRUE(at(0).SessionCorrected);
    EXPECT_DOUBLE_EQ(at(0).CorrectedTempC, 22.0);
    EXPECT_EQ(at(0).NominalSec, 390);
    EXPECT_EQ(db.query_int("SELECT duration_sec FROM steps WHERE development_id = ? AND "
                           "position = 1",
                           {id}),
              390);

    // A duration equal to the nominal one is no correction, so the flag and the temperature are
    // cleared, even though 22.0 is passed.
    EXPECT_TRUE(apply_session_correction(sv, timer, 0, 390, 22.0)); // back to nominal
    EXPECT_FALSE(at(0).SessionCorrected);
    EXPECT_DOUBLE_EQ(at(0).CorrectedTempC, 0.0);

    // Refused in turn: a duration of zero, an index just past the two steps, and a negative index.
    EXPECT_FALSE(apply_session_correction(sv, timer, 0, 0, 20.0));
    EXPECT_FALSE(apply_session_correction(sv, timer, 2, 60, 20.0));
    EXPECT_FALSE(apply_session_correction(sv, timer, -1, 60, 20.0));
    start_or_pause(sv, timer);
    // The refusal covers the whole timer: step 1 is not the one running, and it may not be changed
    // either.
    EXPECT_FALSE(apply_session_correction(sv, timer, 1, 60, 20.0)) << "refused while counting down";
    EXPECT_EQ(at(1).DurationSec, 30);

    // The pause comes first because a correction is refused during a countdown. Loading the
    // scenario again then reads the stored 390 s, which no correction has touched.
    start_or_pause(sv, timer);
    apply_session_correction(sv, timer, 0, 500, 24.0);
    select_scenario_by_id(sv, timer, id); // loading again drops it
    EXPECT_EQ(at(0).DurationSec, 390);
    EXPECT_FALSE(at(0).SessionCorrected);
}

} // namespace
} // namespace tempiro::test
