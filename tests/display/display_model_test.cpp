/*
 * Checks the values that build_display_model derives from the timer state, the display state, a
 * tick and an optional notice: texts, colours, rows and flags. The model tests start from the
 * ten-step film run, alter a few fields by hand, build a model and compare it with literal French
 * texts and palette entries. Time enters as a plain millisecond tick, so blinking and message
 * expiry are tested without waiting. The remaining tests call the scale, length and blink helpers
 * directly with tables of inputs, many of them on either side of a limit.
 */
#include "display/display_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "display/display_scenes.h"
#include "support/fixtures.h"
#include "timer/agitation.h"

namespace tempiro::test {
namespace {

// Fixture for the model tests. Steps keep their positions from set_film_run: index 1 is the
// selected developer with a scheduled plan, index 0 agitates continuously, index 2 has no plan.
// The expected texts below depend on that order and on those durations.
struct DisplayModelTest : RunFixture {
    void SetUp() override {
        RunFixture::SetUp();
        // Comes after the base SetUp so that the film run's values are the ones the test starts
        // with.
        set_film_run(timer);
    }
    // Builds a fresh model from the current timer and display, so a test can change a field and
    // call it again. The default tick 0 lies in the lit half of the blink: a calm panel there
    // means no blinking, not a lucky moment.
    DisplayModel model(std::int64_t tick = 0, std::string_view notice = {}) {
        return build_display_model(timer, display, tick, notice);
    }
};

TEST_F(DisplayModelTest, StateWordAndCountdownFollowTheSelectedStep) {
    struct Case {
        const char* name;
        void (*prepare)(Scene);
        const char* word;
        Rgb word_colour;
        const char* countdown;
        Rgb countdown_colour;
    };
    // The lambdas capture nothing, which lets them convert to plain function pointers; they reach
    // the fixture through the references held in Scene. Countdowns are the remaining seconds
    // written out: 251 is 4 x 60 + 11, hence 04:11, and 3725 adds an hour field, 01:02:05.
    const Case cases[] = {
        {"ready", [](Scene) {}, "PRÊT", palette::grey, "06:30", palette::white},
        // A paused developer must not look ready.
        {"paused",
         [](Scene c) {
             c.timer.steps[1].RemainingSec = 251;
             c.timer.steps[1].State = StepState::Paused;
         },
         "EN PAUSE", palette::amber, "04:11", palette::white},
        {"running, no plan",
         [](Scene c) {
             c.timer.selected = 2;
             // Step 2 has no plan, so running_mode becomes None and the state word stands without
             // an agitation suffix.
             set_running(c.timer, 2, 42, false, 0, -1);
         },
         "EN COURS", palette::green, "00:42", palette::white},
        {"running, continuous",
         [](Scene c) {
             c.timer.selected = 0;
             // The agitation flag is set here too, but the mode is Continuous: it is told in the
             // state word, and the banner checked below stays hidden.
             set_running(c.timer, 0, 59, true, 0, -1);
         },
         "EN COURS   -   agitation continue", palette::green, "00:59", palette::white},
        {"running between agitations", [](Scene c) { set_running(c.timer, 1, 260, false, 0, 50); },
         "EN COURS", palette::green, "04:20", palette::white},
        {"finished", [](Scene c) { set_finished(c.timer, 1); }, "TERMINÉ", palette::red, "00:00",
         palette::red},
        {"over an hour", [](Scene c) { c.timer.steps[1].RemainingSec = 3725; }, "PRÊT",
         palette::grey, "01:02:05", palette::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the full run; otherwise a step paused or finished by one
        // case would still be so in the next.
        set_film_run(timer);
        c.prepare({timer, display});
        DisplayModel m = model();
        EXPECT_EQ(m.state_word.text, c.word);
        EXPECT_EQ(m.state_word.colour, c.word_colour);
        EXPECT_FALSE(m.agitation_banner.shown());
        EXPECT_EQ(m.countdown.text, c.countdown);
        EXPECT_EQ(m.countdown.colour, c.countdown_colour);
        EXPECT_EQ(m.panel, palette::panel);
    }
}

TEST_F(DisplayModelTest, AgitationOfTheSelectedStepBlinksThePanelAndTurnsTheCountdownOrange) {
    // 265 s remain, shown as 04:25, and 5 s of the current agitation, the figure in the banner.
    // The next agitation is -1 because a phase is already under way.
    set_running(timer, 1, 265, true, 5, -1);
    struct Case {
        std::int64_t tick;
        Rgb panel;
    };
    // The panel is lit when tick / 450 is even: 449 gives 0, 450 gives 1, 900 gives 2. The large
    // tick 123750 gives 275, odd, so the panel is plain.
    for (Case c : {Case{0, palette::panel_blink}, Case{449, palette::panel_blink},
                   Case{450, palette::panel}, Case{899, palette::panel},
                   Case{900, palette::panel_blink}, Case{123750, palette::panel}}) {
        SCOPED_TRACE(c.tick);
        DisplayModel m = model(c.tick);
        EXPECT_EQ(m.panel, c.panel);
        EXPECT_EQ(m.agitation_banner.text, "AGITATION / RETOURNEMENT   (encore 5 s)");
        EXPECT_EQ(m.agitation_banner.colour, palette::orange);
        // During a scheduled agitation the banner stands in for both the state word and the
        // next-agitation line. Only the panel alternates; the texts and their colours hold through
        // both halves of the blink.
        EXPECT_FALSE(m.state_word.shown());
        EXPECT_FALSE(m.next_agitation.shown());
        EXPECT_EQ(m.countdown.text, "04:25");
        EXPECT_EQ(m.countdown.colour, palette::orange);
        EXPECT_EQ(m.rows[1].label.colour, palette::orange);
        EXPECT_EQ(m.rows[1].time.colour, palette::green);
    }
}

TEST_F(DisplayModelTest, ContinuousAgitationIsNeverAnnounced) {
    timer.selected = 0;
    // Same agitation flag as in the blinking test; only the plan's mode differs. Row 0 therefore
    // keeps the green of a running step instead of turning orange.
    set_running(timer, 0, 30, true, 0, -1);
    DisplayModel m = model(0);
    EXPECT_FALSE(m.agitation_banner.shown());
    EXPECT_EQ(m.panel, palette::panel);
    EXPECT_EQ(m.countdown.colour, palette::white);
    EXPECT_EQ(m.rows[0].label.colour, palette::green);
}

TEST_F(DisplayModelTest, NextAgitationOnlyForTheSelectedScheduledStepBetweenPhases) {
    set_running(timer, 1, 260, false, 0, 50);
    DisplayModel m = model();
    EXPECT_EQ(m.next_agitation.text, "Prochaine agitation dans 00:50");
    EXPECT_EQ(m.next_agitation.colour, palette::amber);

    // Zero is a valid delay and differs from -1, so the test for showing the line must accept 0.
    timer.agit_next = 0; // a phase starting this very second is still announced
    EXPECT_EQ(model().next_agitation.text, "Prochaine agitation dans 00:00");

    timer.agit_next = -1; // none left before the end
    EXPECT_FALSE(model().next_agitation.shown());

    // A valid delay is put back first, so that the line can be hidden only by the change of
    // selection.
    timer.agit_next = 50;
    timer.selected = 2; // the running step is not the one shown
    EXPECT_FALSE(model().next_agitation.shown());
}

TEST_F(DisplayModelTest, AnotherRunningStepIsNamedAndBlinksWhileItAgitates) {
    // Selects a ready step, Lavage 1, while the developer runs. The model then has to keep the
    // shown step's state apart from the running one's.
    timer.selected = 4;
    set_running(timer, 1, 42, true, 8, -1);
    struct Case {
        std::int64_t tick;
        const char* text;
        Rgb colour;
    };
    // Both the AGITATION prefix and the orange belong to the lit half; at 450 the line falls back
    // to the amber text. The row label, checked in the loop, stays orange in both halves.
    const Case cases[] = {
        {0, "AGITATION - Autre étape en cours : Révélateur  [00:42]", palette::orange},
        {450, "Autre étape en cours : Révélateur  [00:42]", palette::amber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        DisplayModel m = model(c.tick);
        EXPECT_EQ(m.other_step.text, c.text);
        EXPECT_EQ(m.other_step.colour, c.colour);
        // The agitation is not the shown step's: its panel and countdown stay calm.
        EXPECT_EQ(m.panel, palette::panel);
        EXPECT_EQ(m.countdown.colour, palette::white);
        EXPECT_EQ(m.state_word.text, "PRÊT");
        EXPECT_EQ(m.rows[1].label.colour, palette::orange);
    }

    // Tick 0 is still in the lit half, so the return to amber comes from the end of the agitation
    // and not from the blink. agit_left keeps its 8, which must not count once agit_in is false.
    timer.agit_in = false;
    DisplayModel m = model(0);
    EXPECT_EQ(m.other_step.text, "Autre étape en cours : Révélateur  [00:42]");
    EXPECT_EQ(m.other_step.colour, palette::amber);
    EXPECT_EQ(m.rows[1].label.colour, palette::green);

    // Once the running step is the selected one, the main panel shows it and the separate line
    // goes away.
    timer.selected = 1;
    EXPECT_FALSE(model(0).other_step.shown());
}

TEST_F(DisplayModelTest, InformationLinePriorityStatusThenStockWarningThenInformation) {
    const std::string info = "Temps d'origine 06:30   |   dernier 06:45 (15/03)   |   4 film(s)";
    const std::string notice =
        "Révélateur stock déjà utilisé : 4 film(s) traité(s). Temps à allonger.";
    // The clock is set before show_status because the message's 3 seconds count from this moment:
    // 10000 + 3000 makes 12999 the last tick that shows it.
    clock.tick = 10000;
    show_status(sv, timer, "Mélodie d'agitation rétablie");
    struct Case {
        std::int64_t tick;
        std::string_view notice;
        std::string text;
        Rgb colour;
    };
    // At 13000 the message has expired, and the same tick is tried with and without a notice to
    // tell the two lower priorities apart. The views refer to the local string notice, which must
    // outlive this table.
    const Case cases[] = {
        {10000, notice, "Mélodie d'agitation rétablie", palette::amber},
        {12999, notice, "Mélodie d'agitation rétablie", palette::amber},
        {13000, notice, notice, palette::warning},
        {13000, {}, info, palette::grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        DisplayModel m = model(c.tick, c.notice);
        EXPECT_EQ(m.info.text, c.text);
        EXPECT_EQ(m.info.colour, c.colour);
    }
    // A later message replaces the earlier one and has its own 3 seconds.
    clock.tick = 12000;
    // Shown at 12000, this message lasts until 15000. The check at 14500 falls after the first
    // message's end at 13000, so a deadline kept from the first one would make it fail.
    show_status(sv, timer, "Arrêtez l'étape en cours avant de changer de scénario");
    EXPECT_EQ(model(14500).info.text, "Arrêtez l'étape en cours avant de changer de scénario");
}

TEST_F(DisplayModelTest, InformationTextOfTheCurrentScenario) {
    struct Case {
        const char* name;
        void (*prepare)(ScenarioRecord&);
        const char* text;
    };
    // Zero in a memo field means unknown, and that part drops out together with its separator.
    // Known seconds read as minutes and seconds: 390 gives 06:30, 405 gives 06:45. Temperatures
    // and tolerances take a decimal comma, and whole degrees no decimals.
    const Case cases[] = {
        {"memo times and films", [](ScenarioRecord&) {},
         "Temps d'origine 06:30   |   dernier 06:45 (15/03)   |   4 film(s)"},
        {"last time without a date", [](ScenarioRecord& r) { r.memo_last_date = 0; },
         "Temps d'origine 06:30   |   dernier 06:45   |   4 film(s)"},
        {"last time only",
         [](ScenarioRecord& r) {
             r.memo_orig_sec = 0;
             r.memo_films = 0;
         },
         "dernier 06:45 (15/03)"},
        {"films only",
         [](ScenarioRecord& r) {
             r.memo_orig_sec = 0;
             // The date is still set here, but without a last time it has nothing to qualify and
             // disappears too.
             r.memo_last_sec = 0;
         },
         "4 film(s)"},
        {"nothing known",
         [](ScenarioRecord& r) {
             r = ScenarioRecord{};
             r.id = 7;
         },
         ""},
        {"process with temperature, tolerance and notes",
         [](ScenarioRecord& r) {
             r = ScenarioRecord{};
             r.id = 7;
             r.proc_kind = ProcKind::Process;
             r.target_temp = 38;
             r.temp_tol = 0.3;
             r.notes = "C-41, bidons 1 à 3";
             r.memo_films = 2;
         },
         "Procédé : 38 °C (± 0,3)   C-41, bidons 1 à 3   |   2 film(s)"},
        {"process with a temperature only",
         [](ScenarioRecord& r) {
             r = ScenarioRecord{};
             r.proc_kind = ProcKind::Process;
             r.target_temp = 20.5;
             r.memo_orig_sec = 390; // memo times belong to developments, not processes
         },
         "Procédé : 20,5 °C"},
        {"process, tolerance without temperature",
         [](ScenarioRecord& r) {
             r = ScenarioRecord{};
             r.proc_kind = ProcKind::Process;
             // A tolerance qualifies a target temperature, so with none set it is left out and the
             // bare word remains.
             r.temp_tol = 1;
         },
         "Procédé"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_film_run(timer);
        c.prepare(timer.scenario);
        EXPECT_EQ(information_text(timer), c.text);
    }

    // The record still holds the last process case; the hint shows that scenario_id 0 is decided
    // before the record is looked at.
    timer.scenario_id = 0;
    EXPECT_EQ(information_text(timer),
              "Aucun scénario actif : G pour gérer les scénarios, N pour en créer un.");
}

TEST_F(DisplayModelTest, ScenarioPositionOnlyWithTwoScenariosOrMore) {
    // scenario_pos counts from 0 and the display from 1, so position 1 among three scenarios reads
    // 2 / 3.
    EXPECT_EQ(model().position, "2 / 3");
    timer.scenarios.resize(1);
    // Moved along with the shorter list so that the position still points at an existing scenario.
    timer.scenario_pos = 0;
    EXPECT_EQ(model().position, "");
}

TEST_F(DisplayModelTest, StepRowsCarryNumberLabelTimeAndColours) {
    timer.selected = 3;
    set_finished(timer, 0);
    set_running(timer, 1, 125, false, 0, 55);
    // An eleventh step checks the numbering past nine: one-digit numbers are padded to two, as in
    // 01, while this one reads 11.
    timer.steps.push_back(run_step("Onzième", 45));
    DisplayModel m = model();
    // ASSERT rather than EXPECT: the test must stop here if rows are missing, since the code below
    // indexes up to rows[10].
    ASSERT_EQ(m.rows.size(), 11u);
    struct Expect {
        const char* label;
        Rgb label_colour;
        const char* time;
        Rgb time_colour;
        // agitated tells whether the step has an agitation plan, not whether it is agitating now:
        // the developer is between phases and the fixer has not started, yet both are true, while
        // the stop bath without a plan is false.
        bool selected, agitated;
    };
    const Expect rows[] = {
        {"01. Prémouillage", palette::red, "00:00", palette::grey, false, true},
        {"02. Révélateur", palette::green, "02:05", palette::green, false, true},
        {"03. Bain d'arrêt", palette::row_text, "01:00", palette::grey, false, false},
        {"04. Fixateur", palette::white, "05:00", palette::grey, true, true},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.rows[i].label.text, rows[i].label);
        EXPECT_EQ(m.rows[i].label.colour, rows[i].label_colour);
        EXPECT_EQ(m.rows[i].time.text, rows[i].time);
        EXPECT_EQ(m.rows[i].time.colour, rows[i].time_colour);
        EXPECT_EQ(m.rows[i].selected, rows[i].selected);
        EXPECT_EQ(m.rows[i].agitated, rows[i].agitated);
    }
    EXPECT_EQ(m.rows[10].label.text, "11. Onzième");

    // A finished step that is also selected reads as finished.
    timer.selected = 0;
    EXPECT_EQ(model().rows[0].label.colour, palette::red);
}

TEST_F(DisplayModelTest, SelectedStepNotes) {
    DisplayModel m = model();
    EXPECT_EQ(m.selected_label, "Étape sélectionnée : Révélateur");
    // The expected text is built with agitation_summary itself, so this checks the prefix and the
    // choice of step, not the wording of the plan.
    EXPECT_EQ(m.agitation_summary.text, "Agitation : " + agitation_summary(timer.steps[1].Agit));
    EXPECT_EQ(m.agitation_summary.colour, palette::grey);
    EXPECT_FALSE(m.correction_note.shown());

    RunStep& dev = timer.steps[1];
    // The session's time becomes 420 s, shown as 07:00, while NominalSec stays at 390 s, in line
    // with the 06:30 that the note gives as the origin.
    dev.DurationSec = dev.RemainingSec = 420;
    dev.SessionCorrected = true;
    dev.CorrectedTempC = 19;
    m = model();
    EXPECT_EQ(m.correction_note.text, "Temps corrigé pour cette session (origine : 06:30)");
    EXPECT_EQ(m.correction_note.colour, palette::amber);
    EXPECT_EQ(m.countdown.text, "07:00");

    timer.selected = 2; // no plan: no agitation line
    EXPECT_FALSE(model().agitation_summary.shown());
}

TEST_F(DisplayModelTest, MutedNoticeFollowsTheSwitch) {
    EXPECT_FALSE(model().muted);
    timer.flags.muted = true;
    EXPECT_TRUE(model().muted);
}

TEST_F(DisplayModelTest, WithoutStepsTheNoticeAndTheInformationLineRemain) {
    // selected is still 1 although the list is now empty, so the model must not index a step
    // before checking that there is one.
    timer.steps.clear();
    DisplayModel m = model();
    EXPECT_FALSE(m.has_steps);
    EXPECT_EQ(m.title, "HP5+ Ilfosol 3 1+9 20 °C");
    EXPECT_EQ(m.notice, "Aucune étape pour ce scénario");
    EXPECT_TRUE(m.rows.empty());
    EXPECT_FALSE(m.countdown.shown());
    EXPECT_EQ(m.info.text, information_text(timer));

    timer = TimerState{};
    timer.title = "Aucun scénario actif";
    m = model();
    EXPECT_EQ(m.title, "Aucun scénario actif");
    // Without a scenario, the hint stays in the middle and status messages
    // still reach the information line.
    EXPECT_EQ(m.notice, "G pour gérer les scénarios, N pour en créer un.");
    EXPECT_EQ(m.info.text,
              "Aucun scénario actif : G pour gérer les scénarios, N pour en créer un.");
    EXPECT_TRUE(m.position.empty());
    show_status(sv, timer, "Import : 3 fichiers");
    // Asking at the very tick the message was recorded gives it an age of zero, whatever the
    // fixture's clock reads.
    EXPECT_EQ(model(timer.status.shown_at_tick).info.text, "Import : 3 fichiers");
    // Before any selection the engine has no title yet; the display says the same.
    timer.title.clear();
    EXPECT_EQ(model().title, "Aucun scénario actif");
}

// A paused and a finished step say so in words, which by night (red only)
// is what tells them from the others.
TEST_F(DisplayModelTest, PausedAndFinishedStepsAreMarkedInTheList) {
    timer.steps[1].RemainingSec = 200; // paused
    timer.steps[1].State = StepState::Paused;
    timer.steps[3].RemainingSec = 0; // finished, not paused
    set_finished(timer, 3);
    // The words must be the same in both palettes; only their colours come from palette_for.
    // Comparing whole DisplayText values checks text and colour together.
    for (bool night : {false, true}) {
        display.night_mode = night;
        DisplayModel m = model();
        const Palette& k = palette_for(night);
        EXPECT_EQ(m.rows[1].mark, (DisplayText{"pause", k.paused}));
        EXPECT_EQ(m.rows[1].time.colour, k.paused);
        EXPECT_EQ(m.rows[3].mark, (DisplayText{"terminé", k.red}));
        for (int i : {0, 2, 4})
            EXPECT_FALSE(m.rows[static_cast<size_t>(i)].mark.shown()) << i;
    }
    display.night_mode = false;
    // set_running replaces the Paused state, and the mark goes with it.
    set_running(timer, 1, 190, false, 0, 10); // running again: no mark
    EXPECT_FALSE(model().rows[1].mark.shown());
}

TEST_F(DisplayModelTest, SelectionOutsideTheListShowsTheNearestStep) {
    // Index 99 is past the ten steps and is brought back to the last, index 9, both in the label
    // and in the row flagged as selected.
    timer.selected = 99;
    DisplayModel m = model();
    EXPECT_EQ(m.selected_label, "Étape sélectionnée : Rangement");
    EXPECT_TRUE(m.rows.back().selected);
    timer.running = 42; // a stale running index is ignored
    EXPECT_FALSE(model().other_step.shown());
}

TEST_F(DisplayModelTest, ScaleIsCopiedForThePainter) {
    display.scale = 2.0;
    EXPECT_EQ(model().scale, 2.0);
}

// A result of 0.0 means no user scale, leaving the choice to the automatic one. An argument that
// is present decides alone: "7" is out of range and gives 0.0 instead of falling back to the
// setting "2". The limits 0.5 and 6.0 are accepted themselves, a comma works like a point, and
// blanks around the number are ignored, but trailing characters reject the whole text.
TEST(DisplayScale, UserScaleFromArgumentOrSetting) {
    struct Case {
        const char* arg; // nullptr: no "scale=" on the command line
        const char* setting;
        double user;
    };
    const Case cases[] = {
        {"1,5", "auto", 1.5},
        {"1.5", "3", 1.5},
        {nullptr, "2", 2.0},
        {nullptr, "2,25", 2.25},
        {nullptr, "auto", 0.0},
        {nullptr, "AUTO", 0.0},
        {nullptr, "", 0.0},
        {"7", "2", 0.0},
        {"abc", "2", 0.0},
        {"0.5", "", 0.5},
        {"6.0", "", 6.0},
        {"6.01", "", 0.0},
        {"0.49", "", 0.0},
        {"-2", "", 0.0},
        {" 3 ", "", 3.0},
        {nullptr, "yes", 0.0},
        {"2x", "", 0.0},
        {"nan", "", 0.0},
        {"inf", "", 0.0},
        {"1e0", "", 1.0},
        // An empty "scale=" is automatic, whatever the setting says.
        {"", "2", 0.0},
        {" ", "3", 0.0},
        {"2,5x", "", 0.0},
        {"1.5.2", "", 0.0},
        {"2 x", "", 0.0},
        {"3", "2", 3.0},
        {nullptr, "2x", 0.0},
        {"1e", "", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arg ? c.arg : "(none)") + " | " + c.setting);
        // Keeps an absent argument (nullopt) distinct from an empty one, which have different
        // results. The null test is also needed because a std::string cannot be built from a null
        // pointer.
        const std::optional<std::string> arg =
            c.arg ? std::optional<std::string>(c.arg) : std::nullopt;
        EXPECT_DOUBLE_EQ(read_user_scale(arg, c.setting), c.user);
    }
}

TEST(DisplayScale, AutomaticScaleFollowsTheDevicePixelRatio) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double device, scale;
    };
    // The ratio goes to the nearest quarter, halves upward, then is held between 1 and 4: 1.375 x
    // 4 = 5.5 rounds to 6, giving 1.5, while 1.3 x 4 = 5.2 gives 1.25. Zero, negative and NaN
    // ratios fall back to 1.
    for (Case c :
         {Case{1.0, 1.0}, Case{2.0, 2.0}, Case{1.3, 1.25}, Case{1.375, 1.5}, Case{1.1, 1.0},
          Case{0.5, 1.0}, Case{5.0, 4.0}, Case{0.0, 1.0}, Case{-1.0, 1.0}, Case{nan, 1.0}}) {
        SCOPED_TRACE(c.device);
        EXPECT_DOUBLE_EQ(effective_display_scale(0.0, c.device), c.scale);
    }
    // A user scale wins over the screen, including below the automatic minimum.
    EXPECT_DOUBLE_EQ(effective_display_scale(0.5, 2.0), 0.5);
    EXPECT_DOUBLE_EQ(resolve_display_scale("", "", 2.0), 2.0);
    EXPECT_DOUBLE_EQ(resolve_display_scale("", "auto", 2.0), 2.0);
    EXPECT_DOUBLE_EQ(resolve_display_scale("1,5", "auto", 2.0), 1.5);
    // The rejected "7" becomes 0.0 in read_user_scale's terms, so the device ratio of 2.0 decides.
    EXPECT_DOUBLE_EQ(resolve_display_scale("7", "auto", 2.0), 2.0);
}

TEST_F(DisplayModelTest, ApplyingAScaleReportsOnlyRealChanges) {
    // A difference of 0.005 counts as no change, and the stored scale stays exactly 1.0 instead of
    // drifting to the new value.
    EXPECT_FALSE(apply_display_scale(display, 1.005));
    EXPECT_EQ(display.scale, 1.0);
    EXPECT_TRUE(apply_display_scale(display, 2.0));
    EXPECT_EQ(display.scale, 2.0);
    EXPECT_FALSE(apply_display_scale(display, 2.0));
}

TEST(DisplayScale, LengthsRoundHalfUp) {
    struct Case {
        double n, scale;
        int length;
    };
    // Exact halves show the direction: 25 x 1.5 = 37.5 gives 38 and 34 x 1.25 = 42.5 gives 43.
    // Below one, 12 x 0.4 = 4.8 gives 5, so the fraction is not simply cut off.
    for (Case c : {Case{30, 1.0, 30}, Case{30, 2.0, 60}, Case{25, 1.5, 38}, Case{34, 1.25, 43},
                   Case{12, 0.5, 6}, Case{12, 0.4, 5}, Case{72, 4.0, 288}}) {
        // Packs both inputs into one number for the failure message: 25 at scale 1.5 reads
        // 25001.5.
        SCOPED_TRACE(c.n * 1000 + c.scale);
        EXPECT_EQ(scaled_length(c.n, c.scale), c.length);
    }
}

TEST(DisplayBlink, HalfPeriodsOf450Milliseconds) {
    struct Case {
        std::int64_t tick;
        bool on;
    };
    // The phase depends on the tick alone, with no stored start: 1350 / 450 = 3 is odd, so off,
    // and an hour, 3600000 / 450 = 8000, is even, so on. Everything drawn from the same tick
    // therefore blinks together.
    for (Case c : {Case{0, true}, Case{449, true}, Case{450, false}, Case{899, false},
                   Case{900, true}, Case{1350, false}, Case{3600000, true}}) {
        SCOPED_TRACE(c.tick);
        EXPECT_EQ(blink_phase_on(c.tick), c.on);
    }
}

} // namespace
} // namespace tempiro::test
