// The keys of the main window: what they do, and what they refuse or ask
// first while a step counts down or a run is held.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/commands.h"
#include "app/context.h"
#include "display/chooser.h"
#include "storage/settings.h"
#include "timer/engine.h"
#include "timer/timer_fixture.h"

namespace tempiro::test {
namespace {

constexpr const char* kTitle = "Timer labo photo";
constexpr const char* kResetQuestion =
    "Un décompte est en cours sur cette étape, souhaitez-vous vraiment la réinitialiser ?";
constexpr const char* kQuitQuestion =
    "Un décompte est en cours. Quitter quand même ?\n\nIl pourra être repris au prochain "
    "lancement.";
// The developer finished, the stop bath still to go.
constexpr const char* kHeldQuitQuestion =
    "Une séance est en cours : 1 étape terminée sur 2.\n\nQuitter quand même ?\n\nElle ne "
    "sera pas reprise au prochain lancement.";

// The commands run on the whole run; the timer's helpers run its state.
struct CommandsTest : TimerFixture {
    AppContext ctx{sv};
    std::int64_t first = 0, second = 0;
    void SetUp() override {
        TimerFixture::SetUp();
        ctx.places = places;
        run = &ctx.timer;
        first = add_scenario(
            {"Premier", {step("Révélateur", 390, KindDeveloper), step("Arrêt", 30)}, 1});
        second = add_scenario({"Second", {step("Fixateur", 300)}, 2});
        ASSERT_TRUE(select_scenario_by_id(ctx.sv, ctx.timer, first));
    }
    bool key(Command command) { return dispatch_command(ctx, command); }
};

TEST_F(CommandsTest, WindowsAreRefusedWhileCountingDownWithTheirReason) {
    const std::pair<Command, const char*> refused[] = {
        {CmdLeft, "Arrêtez l'étape en cours avant de changer de scénario"},
        {CmdRight, "Arrêtez l'étape en cours avant de changer de scénario"},
        {CmdChooser, "Arrêtez l'étape en cours avant de changer de scénario"},
        {CmdNew, "Arrêtez l'étape en cours avant de créer un scénario"},
        {CmdWizard, "Arrêtez l'étape en cours avant de créer un scénario"},
        {CmdTools, "Arrêtez l'étape en cours avant d'ouvrir les outils"},
        {CmdAdmin, "Arrêtez l'étape en cours avant d'ouvrir l'administration"},
        {CmdManager, "Arrêtez l'étape en cours avant d'ouvrir la gestion des scénarios"},
        {CmdTimes, "Arrêtez l'étape en cours avant d'ouvrir les temps de développement"},
        {CmdImportTimes, "Arrêtez l'étape en cours avant d'importer des temps"},
    };
    key(CmdStartPause);
    run_s(10);
    for (const char* expert : {"0", "1"}) {
        write_setting_text(ctx.sv.db, settings::new_expert, expert);
        for (const auto& [command, message] : refused) {
            SCOPED_TRACE(command);
            ctx.timer.status = {};
            clock.advance_ms(100);
            EXPECT_FALSE(key(command));
            EXPECT_EQ(ctx.timer.status.text, message);
            EXPECT_TRUE(ctx.timer.status.visible(clock.tick));
            EXPECT_TRUE(windows.opened.empty());
            EXPECT_FALSE(ctx.display.chooser.open);
            EXPECT_EQ(ctx.timer.running, 0);
            EXPECT_EQ(ctx.timer.scenario_id, first);
        }
    }
    EXPECT_EQ(at(0).RemainingSec, 380) << "nothing disturbed the countdown";
}

TEST_F(CommandsTest, SomeKeysStillWorkWhileCountingDown) {
    key(CmdStartPause);
    run_s(5);
    key(CmdDown);
    EXPECT_EQ(ctx.timer.selected, 1);
    key(CmdUp);
    EXPECT_EQ(ctx.timer.selected, 0);
    key(CmdMute);
    EXPECT_TRUE(ctx.timer.flags.muted);
    key(CmdMemo);
    EXPECT_EQ(windows.opened, std::vector<std::string>{"memo(" + std::to_string(first) + ")"});
    EXPECT_EQ(ctx.timer.status.text, "Mélodie d'agitation coupée (M pour la rétablir)");
    EXPECT_TRUE(ctx.timer.counting_down());
}

TEST_F(CommandsTest, LeftAndRightChangeTheScenarioWhenIdle) {
    key(CmdRight);
    EXPECT_EQ(ctx.timer.scenario_id, second);
    key(CmdRight);
    EXPECT_EQ(ctx.timer.scenario_id, first);
    key(CmdLeft);
    EXPECT_EQ(ctx.timer.scenario_id, second);
}

TEST_F(CommandsTest, ReturnResetsAtOnceUnlessTheSelectedStepIsRunning) {
    key(CmdStartPause);
    run_s(10);
    key(CmdStartPause); // paused
    key(CmdReset);
    EXPECT_EQ(at(0).RemainingSec, 390);

    key(CmdStartPause);
    run_s(390);                  // finished, the next step selected
    sounds.end_sounding = false; // the end signal played out
    key(CmdUp);
    key(CmdReset);
    EXPECT_FALSE(at(0).finished());
    EXPECT_EQ(at(0).RemainingSec, 390);

    key(CmdStartPause);
    run_s(10);
    dialogs.expect(kTitle, kResetQuestion, Answer::No, Buttons::YesNo, Icon::Warning);
    key(CmdReset);
    EXPECT_TRUE(ctx.timer.counting_down());
    run_s(1);
    EXPECT_EQ(at(0).RemainingSec, 379);

    dialogs.expect(kTitle, kResetQuestion, Answer::Yes, Buttons::YesNo, Icon::Warning);
    key(CmdReset);
    EXPECT_FALSE(ctx.timer.counting_down());
    EXPECT_EQ(at(0).RemainingSec, 390);

    // Another step runs: resetting the selected one needs no question.
    key(CmdStartPause);
    run_s(3);
    key(CmdDown);
    key(CmdReset);
    EXPECT_EQ(ctx.timer.running, 0);
    dialogs.verify_all_answered();
}

TEST_F(CommandsTest, ReturnAndEscapeAfterTheEndInstantFinishTheStepFirst) {
    const std::string films =
        "SELECT memo_films FROM developments WHERE id = " + std::to_string(first);
    for (Command command : {CmdReset, CmdQuit}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(select_scenario_by_id(ctx.sv, ctx.timer, first));
        ctx.timer.selected = 0; // back to the developer: an end selects the next bath
        sounds.calls.clear();
        sounds.end_sounding = false; // the last bell has played out
        const auto logged = count("SELECT COUNT(*) FROM run_log");
        const auto filmed = count(films);
        key(CmdStartPause);
        run_s(389);
        clock.advance_ms(1500); // the key comes before the pass
        // Nothing counts down any more: no countdown question. Escape asks
        // all the same, for the finished developer with a bath still to go.
        if (command == CmdQuit)
            dialogs.expect(kTitle, kHeldQuitQuestion, Answer::Yes, Buttons::YesNo, Icon::Warning)
                .with_default(Answer::No);
        const bool quit = key(command);
        EXPECT_EQ(count("SELECT COUNT(*) FROM run_log"), logged + 1);
        EXPECT_EQ(count(films), filmed + 1);
        EXPECT_EQ(sounds.count("end"), 1);
        EXPECT_FALSE(ctx.timer.counting_down());
        if (command == CmdReset) {
            EXPECT_FALSE(quit);
            // The end selected the next bath, which is at its full time.
            EXPECT_TRUE(at(0).finished()) << "the finished step stays as it ended";
            EXPECT_EQ(ctx.timer.selected, 1);
            EXPECT_EQ(at(1).RemainingSec, at(1).DurationSec);
        } else {
            EXPECT_TRUE(quit);
        }
        run_s(1);
        EXPECT_EQ(sounds.count("end"), 1) << "announced once";
        EXPECT_EQ(count("SELECT COUNT(*) FROM run_log"), logged + 1) << "recorded once";
    }
}

TEST_F(CommandsTest, AQuestionAnsweredAfterTheStepEndedChangesNothing) {
    struct Case {
        Command command;
        const char* question;
        const char* status;
        bool passes; // whether the main loop's passes ran under the question
    } cases[] = {
        {CmdReset, kResetQuestion,
         "L'étape « Révélateur » s'est terminée entre-temps : elle n'a pas été réinitialisée",
         true},
        {CmdReset, kResetQuestion,
         "L'étape « Révélateur » s'est terminée entre-temps : elle n'a pas été réinitialisée",
         false},
        {CmdQuit, kQuitQuestion,
         "L'étape « Révélateur » s'est terminée entre-temps : Échap pour "
         "quitter",
         true},
        {CmdQuit, kQuitQuestion,
         "L'étape « Révélateur » s'est terminée entre-temps : Échap pour "
         "quitter",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + (c.passes ? " with passes" : " without"));
        ASSERT_TRUE(select_scenario_by_id(ctx.sv, ctx.timer, first));
        ctx.timer.selected = 0; // back to the developer: an end selects the next bath
        sounds.calls.clear();
        sounds.end_sounding = false; // the last bell has played out
        const auto logged = count("SELECT COUNT(*) FROM run_log");
        key(CmdStartPause);
        run_s(380);
        // Yes, but 15 s later: the bath ended (on time) while the question was open.
        dialogs.expect(kTitle, c.question, Answer::Yes, Buttons::YesNo, Icon::Warning)
            .with_default(Answer::No)
            .while_open([&] {
                if (c.passes)
                    run_s(15);
                else
                    clock.advance_ms(15000);
            });
        EXPECT_FALSE(key(c.command));
        dialogs.verify_all_answered();
        EXPECT_EQ(count("SELECT COUNT(*) FROM run_log"), logged + 1);
        EXPECT_EQ(sounds.count("end"), 1);
        EXPECT_TRUE(at(0).finished()) << "the finished step stays as it ended";
        EXPECT_EQ(at(0).RemainingSec, 0);
        EXPECT_EQ(ctx.timer.status.text, c.status);
        EXPECT_FALSE(ctx.timer.counting_down());
        // The next key acts on what the user now sees: no countdown
        // question; Escape asks about the bath still to go.
        if (c.command == CmdReset) {
            EXPECT_EQ(ctx.timer.selected, 1) << "the end selected the next bath";
            EXPECT_FALSE(key(c.command));
            EXPECT_EQ(at(1).RemainingSec, at(1).DurationSec);
        } else {
            dialogs.expect(kTitle, kHeldQuitQuestion, Answer::Yes, Buttons::YesNo, Icon::Warning);
            EXPECT_TRUE(key(c.command));
        }
    }
}

TEST_F(CommandsTest, SpaceWhileTheEndSignalSoundsOnlySilencesIt) {
    key(CmdStartPause);
    run_s(390); // Révélateur ends: its end signal sounds
    ASSERT_EQ(sounds.calls.back(), "end");
    EXPECT_TRUE(at(0).finished());
    EXPECT_EQ(ctx.timer.selected, 1) << "the next bath is selected";

    key(CmdStartPause); // silences, starts nothing
    EXPECT_EQ(sounds.calls.back(), "stop_end");
    EXPECT_FALSE(ctx.timer.counting_down());
    EXPECT_TRUE(at(0).finished()) << "the finished step stays finished";
    run_s(5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_log"), 1);
    EXPECT_EQ(count("SELECT memo_films FROM developments WHERE id = " + std::to_string(first)), 1);

    key(CmdStartPause); // the bell is silent: the next bath starts
    EXPECT_EQ(ctx.timer.running, 1);
    run_s(1);
    key(CmdStartPause); // and pauses
    EXPECT_FALSE(ctx.timer.counting_down());
    EXPECT_EQ(at(1).RemainingSec, 29);
    EXPECT_TRUE(at(0).finished());

    // A bell that played out by itself: Space starts at once.
    key(CmdStartPause);
    run_s(29);
    ASSERT_EQ(sounds.calls.back(), "end");
    EXPECT_EQ(ctx.timer.selected, 1) << "the last step stays selected";
    sounds.end_sounding = false;
    key(CmdStartPause);
    EXPECT_EQ(ctx.timer.running, 1) << "a finished step starts again on a further Space";
    EXPECT_EQ(at(1).RemainingSec, 30);
}

TEST_F(CommandsTest, SpaceAtTheEndInstantEndsTheStepAndStartsNothing) {
    key(CmdStartPause);
    run_ms(389'900);
    clock.advance_ms(100); // the end instant, before the pass that would end it
    key(CmdStartPause);
    EXPECT_TRUE(at(0).finished());
    EXPECT_FALSE(ctx.timer.counting_down());
    EXPECT_EQ(ctx.timer.selected, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_log"), 1);
    EXPECT_EQ(sounds.count("end"), 1);
    EXPECT_EQ(sounds.calls.back(), "stop_end") << "the same Space silenced it";
    // With another step selected while this one runs, Space at the end
    // instant ends the running one and starts nothing either.
    key(CmdUp);
    key(CmdStartPause);
    ASSERT_EQ(ctx.timer.running, 0);
    key(CmdDown);
    run_ms(389'900);
    clock.advance_ms(100);
    key(CmdStartPause);
    EXPECT_FALSE(ctx.timer.counting_down()) << "the selected step did not start";
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_log"), 2);
}

TEST_F(CommandsTest, EscapeQuitsAtOnceWhenIdleAndAsksDuringACountdown) {
    EXPECT_TRUE(key(CmdQuit));
    key(CmdStartPause);
    dialogs.expect(kTitle, kQuitQuestion, Answer::No, Buttons::YesNo, Icon::Warning);
    EXPECT_FALSE(key(CmdQuit));
    EXPECT_TRUE(ctx.timer.counting_down());
    dialogs.expect(kTitle, kQuitQuestion, Answer::No, Buttons::YesNo,
                   Icon::Warning); // the window's close button
    EXPECT_FALSE(key(CmdQuit));
    dialogs.expect(kTitle, kQuitQuestion, Answer::Yes, Buttons::YesNo, Icon::Warning);
    EXPECT_TRUE(key(CmdQuit));
    dialogs.verify_all_answered();
}

TEST_F(CommandsTest, NewOpensTheWizardUnlessExpertModeIsOn) {
    const auto made = add_scenario({"Créé", {step("X", 60)}, 3});
    windows.wizard_result = {made, false, false};
    key(CmdNew);
    EXPECT_EQ(windows.opened, std::vector<std::string>{"wizard"});
    EXPECT_EQ(ctx.timer.scenario_id, made);

    windows.opened.clear();
    write_setting(ctx.sv.db, settings::new_expert, true);
    windows.editor_result = second;
    key(CmdNew);
    EXPECT_EQ(windows.opened, std::vector<std::string>{"editor(0)"});
    EXPECT_EQ(ctx.timer.scenario_id, second);

    windows.opened.clear();
    windows.editor_result = 0; // cancelled: nothing changes
    key(CmdNew);
    EXPECT_EQ(ctx.timer.scenario_id, second);

    windows.opened.clear();
    key(CmdWizard); // W is always the wizard
    EXPECT_EQ(windows.opened, std::vector<std::string>{"wizard"});
}

TEST_F(CommandsTest, WizardCanHandOverToTheEditor) {
    const auto made = add_scenario({"Créé", {step("X", 60)}, 3});
    windows.wizard_result = {made, true, false};
    windows.editor_result = made;
    key(CmdWizard);
    EXPECT_EQ(windows.opened,
              (std::vector<std::string>{"wizard", "editor(" + std::to_string(made) + ")"}));
    EXPECT_EQ(ctx.timer.scenario_id, made);

    windows.opened.clear();
    windows.wizard_result = {0, false, true}; // the user asked for the full editor
    windows.editor_result = second;
    key(CmdWizard);
    EXPECT_EQ(windows.opened, (std::vector<std::string>{"wizard", "editor(0)"}));
    EXPECT_EQ(ctx.timer.scenario_id, second);

    windows.opened.clear();
    windows.wizard_result = {}; // cancelled
    key(CmdWizard);
    EXPECT_EQ(ctx.timer.scenario_id, second);
}

TEST_F(CommandsTest, ManagerResultSelectsOrReloads) {
    windows.manager_result = {second, false};
    key(CmdManager);
    EXPECT_EQ(ctx.timer.scenario_id, second);

    // Changed without an id: the current scenario is read again, all ready
    // (the user was asked, since a step was paused).
    key(CmdStartPause);
    run_s(10);
    key(CmdStartPause);
    windows.manager_result = {0, true};
    windows.on_open = [&] { ctx.sv.db.execute("UPDATE steps SET label = 'Fixateur rapide'"); };
    dialogs.expect_any(kTitle, Answer::Yes, Buttons::YesNo, Icon::Warning).with_default(Answer::No);
    key(CmdManager);
    EXPECT_EQ(at(0).Label, "Fixateur rapide");
    EXPECT_EQ(at(0).RemainingSec, 300);

    // Nothing changed: the paused step stays as it was.
    windows.on_open = nullptr;
    key(CmdStartPause);
    run_s(10);
    key(CmdStartPause);
    windows.manager_result = {0, false};
    dialogs.expect_any(kTitle, Answer::Yes, Buttons::YesNo, Icon::Warning);
    key(CmdManager);
    EXPECT_EQ(at(0).RemainingSec, 290);
    dialogs.verify_all_answered();

    // Every scenario deleted.
    windows.manager_result = {0, true};
    windows.on_open = [&] { ctx.sv.db.execute("DELETE FROM developments"); };
    dialogs.expect_any(kTitle, Answer::Yes, Buttons::YesNo, Icon::Warning);
    key(CmdManager);
    EXPECT_EQ(ctx.timer.title, "Aucun scénario actif");
    EXPECT_EQ(ctx.timer.scenario_id, 0);
    EXPECT_TRUE(ctx.timer.steps.empty());
}

TEST_F(CommandsTest, AdministrationReloadsTheTimerAsAtStart) {
    key(CmdStartPause);
    run_s(10);
    key(CmdStartPause);
    windows.admin_result = false; // the confirmation was refused
    dialogs.expect_any(kTitle, Answer::Yes, Buttons::YesNo, Icon::Warning);
    key(CmdAdmin);
    EXPECT_EQ(at(0).RemainingSec, 380);

    windows.admin_result = true;
    dialogs.expect_any(kTitle, Answer::Yes, Buttons::YesNo, Icon::Warning);
    key(CmdAdmin);
    dialogs.verify_all_answered();
    EXPECT_EQ(windows.opened, (std::vector<std::string>{"admin", "admin"}));
    EXPECT_EQ(ctx.timer.scenario_id, first);
    EXPECT_EQ(at(0).RemainingSec, 390);

    windows.on_open = [&] { ctx.sv.db.execute("UPDATE developments SET active = 0"); };
    key(CmdAdmin);
    EXPECT_EQ(ctx.timer.title, "Aucun scénario actif");
}

TEST_F(CommandsTest, MemoNeedsAScenarioAndReloadsTheRecordWhenChanged) {
    windows.memo_result = true;
    windows.on_open = [&] { ctx.sv.db.execute("UPDATE developments SET memo_films = 7"); };
    key(CmdMemo);
    EXPECT_EQ(ctx.timer.scenario.memo_films, 7);

    windows.memo_result = false;
    windows.on_open = [&] { ctx.sv.db.execute("UPDATE developments SET memo_films = 9"); };
    key(CmdMemo);
    EXPECT_EQ(ctx.timer.scenario.memo_films, 7);

    windows.opened.clear();
    windows.on_open = nullptr;
    ctx.sv.db.execute("DELETE FROM developments");
    show_no_active_scenario(ctx.sv, ctx.timer);
    key(CmdMemo);
    EXPECT_EQ(ctx.timer.status.text, "Aucun scénario actif");
    EXPECT_TRUE(windows.opened.empty());
}

TEST_F(CommandsTest, ToolsOpenAsFromTheMainWindow) {
    key(CmdTools);
    EXPECT_EQ(windows.opened, std::vector<std::string>{"tools(main)"});
}

// The table of times and the import of a file have keys of their own: no
// detour through the editor.
TEST_F(CommandsTest, TimesAndTheirImportHaveTheirKeys) {
    EXPECT_EQ(command_for_key('d', 0, false), CmdTimes);
    EXPECT_EQ(command_for_key('C', 0, false), CmdImportTimes);
    key(CmdTimes);
    EXPECT_EQ(windows.opened, std::vector<std::string>{"time_manager"});
    // The file chooser of the import, cancelled: nothing else is asked.
    dialogs.expect_open("Importer un CSV de temps de développement", std::nullopt);
    key(CmdImportTimes);
    dialogs.verify_all_answered();
}

TEST_F(CommandsTest, UnknownCommandsAndAnEmptyTimerDoNothing) {
    EXPECT_FALSE(key(static_cast<Command>(99)));
    EXPECT_FALSE(key(CmdNone));
    ctx.sv.db.execute("DELETE FROM developments");
    show_no_active_scenario(ctx.sv, ctx.timer);
    for (Command c : {CmdUp, CmdDown, CmdLeft, CmdRight, CmdStartPause, CmdReset})
        EXPECT_FALSE(key(c));
    EXPECT_FALSE(ctx.timer.counting_down());
    EXPECT_TRUE(key(CmdQuit));
}

TEST_F(CommandsTest, WithoutWindowsTheWindowKeysDoNothing) {
    NoWindows none;
    AppContext bare(Services{db, clock, sounds, dialogs, none, awake});
    ASSERT_TRUE(select_scenario_by_id(bare.sv, bare.timer, first));
    for (Command c : {CmdNew, CmdWizard, CmdTools, CmdAdmin, CmdManager, CmdMemo})
        EXPECT_FALSE(dispatch_command(bare, c));
    EXPECT_EQ(bare.timer.scenario_id, first);
}

// The run as a key may leave it: the scenario, and each step's state, time
// and correction.
struct RunSnapshot {
    std::int64_t scenario_id;
    int running;
    std::vector<std::tuple<StepState, int, int, bool>> steps;
    friend bool operator==(const RunSnapshot&, const RunSnapshot&) = default;
};
RunSnapshot snapshot(const TimerState& t) {
    RunSnapshot r{t.scenario_id, t.running, {}};
    for (const RunStep& s : t.steps)
        r.steps.emplace_back(s.State, s.RemainingSec, s.DurationSec, s.SessionCorrected);
    return r;
}

// Every key that would switch the scenario or open a window that changes it,
// in every state of the run: it acts, is refused with a word on the
// information line, or asks first ("Non" by default), and a refusal or a
// "Non" leaves the run exactly as it was.
TEST_F(CommandsTest, TheKeysFollowTheStateOfTheRun) {
    enum Outcome { Acts, Refused, Asks, ToolsAlone };
    struct Stage {
        const char* name;
        std::function<void()> prepare;
        const char* held; // the reason the information line gives, when held
    };
    const std::vector<Stage> stages = {
        {"idle", [] {}, nullptr},
        {"counting down",
         [&] {
             key(CmdStartPause);
             run_s(10);
         },
         nullptr},
        {"paused",
         [&] {
             key(CmdStartPause);
             run_s(10);
             key(CmdStartPause);
         },
         "étape en pause"},
        {"between baths",
         [&] {
             key(CmdStartPause);
             run_s(390);
             sounds.end_sounding = false;
         },
         "étape terminée"},
        {"corrected",
         [&] { ASSERT_TRUE(apply_session_correction(ctx.sv, ctx.timer, 0, 420, 22.0)); },
         "correction de séance"},
        {"all finished",
         [&] {
             key(CmdStartPause);
             run_s(390);
             sounds.end_sounding = false;
             key(CmdStartPause);
             run_s(30);
             sounds.end_sounding = false;
         },
         nullptr},
    };
    struct Row {
        Command command;
        Outcome outcome[6]; // by stage, in the order above
        const char* counting;
    };
    const char* const kStopToSwitch = "Arrêtez l'étape en cours avant de changer de scénario";
    const Row rows[] = {
        {CmdLeft, {Acts, Refused, Refused, Refused, Refused, Acts}, kStopToSwitch},
        {CmdRight, {Acts, Refused, Refused, Refused, Refused, Acts}, kStopToSwitch},
        {CmdChooser, {Acts, Refused, Asks, Asks, Asks, Acts}, kStopToSwitch},
        {CmdNew,
         {Acts, Refused, Asks, Asks, Asks, Acts},
         "Arrêtez l'étape en cours avant de créer un scénario"},
        {CmdWizard,
         {Acts, Refused, Asks, Asks, Asks, Acts},
         "Arrêtez l'étape en cours avant de créer un scénario"},
        {CmdManager,
         {Acts, Refused, Asks, Asks, Asks, Acts},
         "Arrêtez l'étape en cours avant d'ouvrir la gestion des scénarios"},
        {CmdAdmin,
         {Acts, Refused, Asks, Asks, Asks, Acts},
         "Arrêtez l'étape en cours avant d'ouvrir l'administration"},
        {CmdTools,
         {Acts, Refused, ToolsAlone, ToolsAlone, ToolsAlone, Acts},
         "Arrêtez l'étape en cours avant d'ouvrir les outils"},
    };
    for (const Row& row : rows)
        for (std::size_t i = 0; i < stages.size(); ++i)
            for (Answer answer : {Answer::No, Answer::Yes}) {
                const Outcome outcome = row.outcome[i];
                if (outcome != Asks && answer == Answer::Yes) continue;
                SCOPED_TRACE(std::string(stages[i].name) + ", command " +
                             std::to_string(row.command) +
                             (outcome == Asks ? answer == Answer::Yes ? ", Oui" : ", Non" : ""));
                ASSERT_TRUE(select_scenario_by_id(ctx.sv, ctx.timer, first));
                ctx.display.chooser = {};
                windows.opened.clear();
                stages[i].prepare();
                ctx.timer.status = {};
                const RunSnapshot before = snapshot(ctx.timer);
                if (outcome == Asks)
                    dialogs.expect_any(kTitle, answer, Buttons::YesNo, Icon::Warning)
                        .with_default(Answer::No);
                key(row.command);
                dialogs.verify_all_answered();

                const bool acted = outcome == Acts || outcome == ToolsAlone ||
                                   (outcome == Asks && answer == Answer::Yes);
                const bool switched = ctx.timer.scenario_id != first;
                const bool opened = !windows.opened.empty() || ctx.display.chooser.open;
                if (row.command == CmdLeft || row.command == CmdRight) {
                    EXPECT_EQ(switched, acted);
                } else {
                    EXPECT_EQ(opened, acted) << testing::PrintToString(windows.opened);
                }
                if (!acted) {
                    EXPECT_EQ(snapshot(ctx.timer), before) << "the run is kept whole";
                    EXPECT_FALSE(switched);
                }
                if (row.command == CmdTools && acted) {
                    // The session correction is offered only on a run not started.
                    EXPECT_EQ(windows.opened,
                              std::vector<std::string>{outcome == Acts ? "tools(main)" : "tools"});
                }
                if (outcome == Refused) {
                    EXPECT_EQ(ctx.timer.status.text,
                              stages[i].held ? "Séance en cours (" + std::string(stages[i].held) +
                                                   ") : S pour changer de scénario quand même"
                                             : std::string(row.counting));
                } else {
                    EXPECT_EQ(ctx.timer.status.text, "");
                }
            }
}

// By hand, as a photographer would: the pre-wash done, the developer paused,
// a brush of every key that belongs to another scenario, Return to whatever
// is asked; Space then goes on from where the developer stopped.
TEST_F(CommandsTest, APausedDeveloperSurvivesEveryStrayKey) {
    const auto film = add_scenario({"Film",
                                    {step("Prélavage", 60, KindPrewash),
                                     step("Révélateur", 390, KindDeveloper), step("Arrêt", 30)},
                                    0});
    ASSERT_TRUE(select_scenario_by_id(ctx.sv, ctx.timer, film));
    key(CmdStartPause);
    run_s(60);
    sounds.end_sounding = false;
    ASSERT_TRUE(at(0).finished());
    ASSERT_EQ(ctx.timer.selected, 1);
    key(CmdStartPause);
    run_ms(100'300);
    key(CmdStartPause); // paused with 289.7 s left: 290 kept
    ASSERT_EQ(at(1).State, StepState::Paused);
    ASSERT_EQ(at(1).RemainingSec, 290);

    const std::string question =
        "Une séance est en cours : l'étape « Révélateur » est en pause, 1 étape terminée sur "
        "3.\n\n";
    const std::pair<Command, const char*> asked[] = {
        {CmdChooser, "Changer de scénario"},   {CmdManager, "Ouvrir la gestion des scénarios"},
        {CmdWizard, "Créer un scénario"},      {CmdNew, "Créer un scénario"},
        {CmdAdmin, "Ouvrir l'administration"},
    };
    for (Command c : {CmdLeft, CmdRight}) {
        key(c);
        EXPECT_EQ(ctx.timer.status.text,
                  "Séance en cours (étape en pause) : S pour changer de scénario quand même");
    }
    for (const auto& [command, action] : asked) {
        dialogs
            .expect(kTitle,
                    question + action +
                        " l'abandonnerait dès qu'un scénario est chargé : temps en pause, étapes "
                        "terminées et correction de séance seraient perdus.\n\nContinuer quand "
                        "même ?",
                    Answer::No, Buttons::YesNo, Icon::Warning)
            .with_default(Answer::No); // Return
        key(command);
    }
    dialogs.verify_all_answered();
    EXPECT_TRUE(windows.opened.empty());
    EXPECT_FALSE(ctx.display.chooser.open);

    EXPECT_EQ(ctx.timer.scenario_id, film);
    EXPECT_TRUE(at(0).finished()) << "the pre-wash still shows done";
    key(CmdStartPause);
    EXPECT_EQ(ctx.timer.running, 1);
    run_s(1);
    EXPECT_EQ(at(1).RemainingSec, 289) << "the developer goes on from where it paused";
    run_s(289);
    EXPECT_TRUE(at(1).finished());
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_log"), 2);
}

// Escape while a run is held asks, "Non" by default; while nothing is at
// stake it quits at once.
TEST_F(CommandsTest, EscapeAsksBeforeLeavingAHeldRun) {
    key(CmdStartPause);
    run_s(10);
    key(CmdStartPause);
    dialogs
        .expect(kTitle,
                "Une séance est en cours : l'étape « Révélateur » est en pause.\n\nQuitter quand "
                "même ?\n\nElle ne sera pas reprise au prochain lancement.",
                Answer::No, Buttons::YesNo, Icon::Warning)
        .with_default(Answer::No);
    EXPECT_FALSE(key(CmdQuit));
    EXPECT_EQ(at(0).RemainingSec, 380);
    dialogs.expect_any(kTitle, Answer::Yes, Buttons::YesNo, Icon::Warning);
    EXPECT_TRUE(key(CmdQuit));
    dialogs.verify_all_answered();
    key(CmdReset); // the paused step, reset at once: nothing left to lose
    EXPECT_TRUE(key(CmdQuit));
}

} // namespace
// While the chooser is open its keys move, choose or close it; every other
// command is ignored, and the scenario stays as it was.
TEST_F(CommandsTest, TheChooserTakesItsKeysAndIgnoresTheOthers) {
    chooser_open(sv, ctx.timer, ctx.display);
    ASSERT_TRUE(ctx.display.chooser.open);
    for (Command cmd : std::initializer_list<Command>{
             CmdLeft, CmdRight, CmdNew, CmdTools, CmdAdmin, CmdMute, CmdManager, CmdMemo, CmdWizard,
             CmdStartPause, static_cast<Command>(99), CmdNone}) {
        SCOPED_TRACE(cmd);
        chooser_key(ctx, cmd);
        EXPECT_TRUE(ctx.display.chooser.open);
        EXPECT_EQ(ctx.display.chooser.highlight, 0);
        EXPECT_EQ(ctx.timer.scenario_id, first);
    }
    EXPECT_TRUE(windows.opened.empty());
    chooser_key(ctx, CmdDown);
    EXPECT_EQ(ctx.display.chooser.highlight, 1);
    chooser_key(ctx, CmdUp);
    chooser_key(ctx, CmdUp); // wraps round
    EXPECT_EQ(ctx.display.chooser.highlight, 1);
    chooser_key(ctx, CmdReset); // Return chooses
    EXPECT_FALSE(ctx.display.chooser.open);
    EXPECT_EQ(ctx.timer.scenario_id, second);
    chooser_open(sv, ctx.timer, ctx.display);
    chooser_key(ctx, CmdDown);
    chooser_key(ctx, CmdQuit); // Escape closes, nothing chosen
    EXPECT_FALSE(ctx.display.chooser.open);
    EXPECT_EQ(ctx.timer.scenario_id, second);
    chooser_open(sv, ctx.timer, ctx.display);
    chooser_key(ctx, CmdDown);
    chooser_key(ctx, CmdChooser); // S chooses too
    EXPECT_EQ(ctx.timer.scenario_id, first);
}

} // namespace tempiro::test
