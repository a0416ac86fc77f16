// Agitation timelines, their summary text, and the melody that follows them.
#include <gtest/gtest.h>

#include "app/context.h"
#include "storage/settings.h"
#include "timer/agitation.h"
#include "timer_fixture.h"

namespace tempiro::test {
namespace {

using enum AgitationMode;

struct Phase {
    int from, to; // [from, to) in elapsed seconds
};

// The phases of a case must be listed by start and must not overlap: the walk takes the first
// later one as the next phase and the last one containing the second as the current phase.
struct TimelineCase {
    const char* name;
    AgitationPlan plan;
    int total;
    std::vector<Phase> phases;
};

// Walks every elapsed second of the step: inside a phase the state says so
// and counts down to its end; outside, it counts down to the next phase.
TEST(AgitationState, FollowsThePhasesOfThePlan) {
    // The mid-point phase is centred on half the step: (600 - 10) / 2 = 295. When it is longer
    // than the step its start is held at 0, so it ends at 10 although the step lasts 8. A regular
    // phase starts at a multiple of the period that lies after the end of the initial phase: with
    // 45 s and a period of 20, the multiples 20 and 40 are skipped. It is dropped unless it ends
    // within the step: 60 + 10 = 70 is too late for 65, while 50 + 10 = 60 fits in 60.
    const TimelineCase cases[] = {
        {"initial then every 60 s",
         AgitationPlan::make(Scheduled, 60, 60, 10, 0),
         390,
         {{0, 60}, {120, 130}, {180, 190}, {240, 250}, {300, 310}, {360, 370}}},
        {"initial and semi-stand",
         AgitationPlan::make(Scheduled, 60, 0, 0, 10),
         600,
         {{0, 60}, {295, 305}}},
        {"mid-point longer than the step",
         AgitationPlan::make(Scheduled, 0, 0, 0, 10),
         8,
         {{0, 10}}},
        {"regular phase that does not fit", AgitationPlan::make(Scheduled, 0, 60, 10, 0), 65, {}},
        {"regular without initial",
         AgitationPlan::make(Scheduled, 0, 30, 5, 0),
         100,
         {{30, 35}, {60, 65}, {90, 95}}},
        {"initial longer than a period",
         AgitationPlan::make(Scheduled, 45, 20, 5, 0),
         100,
         {{0, 45}, {60, 65}, {80, 85}}},
        {"regular phase ending with the step",
         AgitationPlan::make(Scheduled, 0, 50, 10, 0),
         60,
         {{50, 60}}},
        {"no phase at all", AgitationPlan::make(Scheduled, 0, 0, 0, 0), 300, {}},
        {"none", AgitationPlan::make(None, 0, 0, 0, 0), 300, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int e = 0; e < c.total; ++e) {
            SCOPED_TRACE("elapsed " + std::to_string(e));
            AgitationState st = agitation_state(c.plan, c.total, e);
            const Phase* in = nullptr;
            const Phase* next = nullptr;
            for (const auto& p : c.phases) {
                if (e >= p.from && e < p.to) in = &p;
                if (!next && p.from > e) next = &p;
            }
            ASSERT_EQ(st.in, in != nullptr);
            if (in) {
                ASSERT_EQ(st.left, in->to - e);
                // Within a phase next is -1 even when later phases remain, so -1 alone does not
                // mean that the plan is over.
                ASSERT_EQ(st.next, -1);
            } else {
                ASSERT_EQ(st.left, 0);
                ASSERT_EQ(st.next, next ? next->from - e : -1);
            }
        }
    }
}

TEST(AgitationState, PointsOfTheUsualPlans) {
    struct Point {
        AgitationPlan plan;
        int total, elapsed;
        bool in;
        int left, next;
    };
    // Next is the start minus the elapsed time: 120 - 60 = 60, 180 - 130 = 50, 295 - 100 = 195.
    // Elapsed -5 is treated as 0, giving 60 left and not 65. Continuous agitation has no end to
    // count down to, hence 0 left. In the overlap the mid-point runs from (230 - 30) / 2 = 100 to
    // 130 and the regular phase from 100 to 110, so at 102 the answer is 28 and not 8.
    const Point points[] = {
        {AgitationPlan::make(Scheduled, 60, 60, 10, 0), 390, 60, false, 0, 60}, // no phase at 60 s
        {AgitationPlan::make(Scheduled, 60, 60, 10, 0), 390, 130, false, 0, 50},
        {AgitationPlan::make(Scheduled, 60, 60, 10, 0), 390, 370, false, 0,
         -1}, // 420 s would not fit
        {AgitationPlan::make(Scheduled, 60, 0, 0, 10), 600, 100, false, 0, 195},
        {AgitationPlan::make(Scheduled, 60, 60, 10, 0), 390, -5, true, 60, -1}, // before the start
        {AgitationPlan::make(Continuous, 0, 0, 0, 0), 390, 200, true, 0, -1},   // continuous
        // A regular phase and the mid-point overlapping: the longer one counts.
        {AgitationPlan::make(Scheduled, 0, 100, 10, 30), 230, 102, true, 28, -1},
    };
    for (const auto& p : points) {
        AgitationState st = agitation_state(p.plan, p.total, p.elapsed);
        EXPECT_EQ(st.in, p.in) << p.elapsed;
        EXPECT_EQ(st.left, p.left) << p.elapsed;
        EXPECT_EQ(st.next, p.next) << p.elapsed;
    }
}

TEST(AgitationSummary, NamesThePhasesThatExist) {
    // "puis" ties a regular phase to an initial one, and "+" adds the mid-point. The mode number 7
    // gives the text of None, whatever the lengths that come with it.
    const std::pair<AgitationPlan, const char*> cases[] = {
        {AgitationPlan::make(Scheduled, 60, 60, 10, 0), "60 s au début, puis 10 s toutes les 60 s"},
        {AgitationPlan::make(Scheduled, 60, 0, 0, 10), "60 s au début + 10 s à mi-parcours"},
        {AgitationPlan::make(Scheduled, 0, 60, 10, 0), "10 s toutes les 60 s"},
        {AgitationPlan::make(Scheduled, 0, 0, 0, 0), "Planifiée (aucune phase)"},
        {AgitationPlan::make(Scheduled, 120, 0, 0, 0), "2 min au début"},
        {AgitationPlan::make(Scheduled, 30, 60, 0, 0),
         "30 s au début"}, // a period without a length
        {AgitationPlan::make(Scheduled, 0, 0, 0, 180), "3 min à mi-parcours"},
        {AgitationPlan::make(Scheduled, 30, 120, 15, 20),
         "30 s au début, puis 15 s toutes les 2 min + 20 s à mi-parcours"},
        {AgitationPlan::make(Continuous, 0, 0, 0, 0), "Continue"},
        {AgitationPlan::make(None, 0, 0, 0, 0), "Aucune"},
        {AgitationPlan::make(agitation_mode_from(7), 10, 10, 10, 10), "Aucune"},
    };
    for (const auto& [plan, text] : cases)
        EXPECT_EQ(agitation_summary(plan), text);
}

TEST(AgitationSummary, SecondsTextUsesMinutesFromTwoWholeMinutes) {
    // Minutes need both 120 s or more and a whole number of them: 150 stays in seconds because it
    // is not a multiple of 60.
    const std::pair<int, const char*> cases[] = {{0, "0 s"},     {59, "59 s"},    {60, "60 s"},
                                                 {90, "90 s"},   {120, "2 min"},  {150, "150 s"},
                                                 {180, "3 min"}, {3600, "60 min"}};
    for (const auto& [s, text] : cases)
        EXPECT_EQ(seconds_text(s), text);
}

struct CueTest : TimerFixture {
    // Step 0 has six phases: 0 to 60, then 10 s from 120, 180, 240, 300 and 360; one at 420 would
    // pass the end at 390. The counts in the tests below rest on this.
    void load_regular() {
        load(
            {"S",
             {step("Révélateur", 390, KindDeveloper, AgitationPlan::make(Scheduled, 60, 60, 10, 0)),
              step("Arrêt", 30, KindOther, AgitationPlan::make(Continuous, 0, 0, 0, 0))}});
    }
    // Elapsed seconds of step 0 at which the call appeared in the log.
    std::vector<int> times_of(const std::string& what, int seconds) {
        std::vector<int> out;
        // Calls logged before this point are left out, so a cue given by the start itself is not
        // in the result.
        size_t seen = sounds.calls.size();
        // The argument is an upper limit, at ten ticks of 100 ms per second; the walk ends sooner
        // once nothing is counting down. Callers pass 400 to run the 390 s step to its end.
        for (int i = 0; i < seconds * 10 && timer.counting_down(); ++i) {
            run_ms(100);
            // The time is read after the tick that made the call, and from step 0 whichever step
            // is running.
            for (; seen < sounds.calls.size(); ++seen)
                if (sounds.calls[seen] == what)
                    out.push_back(at(0).DurationSec - at(0).RemainingSec);
        }
        return out;
    }
};

TEST_F(CueTest, MelodyLoopsDuringEachScheduledPhase) {
    load_regular();
    start_or_pause(sv, timer);
    EXPECT_EQ(sounds.calls, std::vector<std::string>{"melody_on"})
        << "at once, in the initial phase";
    EXPECT_TRUE(timer.melody_playing);
    EXPECT_TRUE(timer.agit_in);
    EXPECT_EQ(timer.agit_left, 60);
    EXPECT_EQ(timer.running_mode, Scheduled);

    sounds.calls.clear();
    auto on = times_of("melody_on", 400);
    EXPECT_EQ(on, (std::vector<int>{120, 180, 240, 300, 360}));
    // One stop for the initial phase, whose start was cleared from the log, and one for each of
    // the five regular phases.
    EXPECT_EQ(sounds.count("melody_off"), 6);
    EXPECT_FALSE(timer.melody_playing);
    EXPECT_EQ(timer.running_mode, None);
    EXPECT_EQ(timer.agit_next, -1);
}

TEST_F(CueTest, MelodyStopsWhenTheStepPausesOrIsReset) {
    load_regular();
    start_or_pause(sv, timer);
    run_s(5);
    start_or_pause(sv, timer);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"melody_on", "melody_off"}));
    start_or_pause(sv, timer);
    reset_step(sv, timer, 0);
    // One stop from the pause and one from the reset, which has to silence a step that is running.
    EXPECT_EQ(sounds.count("melody_off"), 2);
    EXPECT_FALSE(timer.melody_playing);
}

TEST_F(CueTest, ContinuousAgitationIsShownButNeverSounded) {
    load_regular();
    move_selection(sv, timer, +1);
    start_or_pause(sv, timer);
    run_s(10);
    // The phase flag is set for the display; the sound is held back, since the melody would
    // otherwise loop for the whole step.
    EXPECT_TRUE(timer.agit_in);
    EXPECT_EQ(timer.running_mode, Continuous);
    EXPECT_EQ(sounds.count("melody_on"), 0);
}

TEST_F(CueTest, MuteStopsTheMelodyAtOnceAndRestoresItDuringThePhase) {
    load_regular();
    start_or_pause(sv, timer);
    run_s(10);
    toggle_mute(sv, timer);
    EXPECT_TRUE(timer.flags.muted);
    EXPECT_EQ(sounds.calls.back(), "melody_off");
    EXPECT_EQ(read_setting_text(db, settings::mute_melody), "1");
    EXPECT_EQ(timer.status.text, "Mélodie d'agitation coupée (M pour la rétablir)");
    run_s(150); // through the phase at 120 s: silent
    // The single melody_on is the one of the start. The melody is loaded, so the muted phase does
    // not fall back to a beep either.
    EXPECT_EQ(sounds.count("melody_on"), 1);
    EXPECT_EQ(sounds.count("short"), 0);

    run_s(20); // into the phase at 180 s
    // 10 + 150 + 20 = 180, the first second of the phase, which counts as inside it; the melody
    // has to resume at the toggle and not at the next phase.
    toggle_mute(sv, timer);
    EXPECT_FALSE(timer.flags.muted);
    EXPECT_EQ(sounds.calls.back(), "melody_on");
    EXPECT_EQ(read_setting_text(db, settings::mute_melody), "0");
    EXPECT_EQ(timer.status.text, "Mélodie d'agitation rétablie");

    // The short and end cues are never muted.
    toggle_mute(sv, timer);
    run_s(400);
    EXPECT_EQ(sounds.count("short"), 5);
    EXPECT_EQ(sounds.count("end"), 1);
}

TEST_F(CueTest, WithoutAMelodyEachPhaseIsAnnouncedByOneBeep) {
    sounds.loaded = false;
    load_regular();
    start_or_pause(sv, timer);
    auto beeps = times_of("short", 400);
    // The initial phase beeped at the start; then each regular phase, then
    // the last five seconds.
    EXPECT_EQ(sounds.calls.front(), "short");
    EXPECT_EQ(beeps, (std::vector<int>{120, 180, 240, 300, 360, 385, 386, 387, 388, 389}));
    EXPECT_EQ(sounds.count("melody_on"), 0);
    EXPECT_FALSE(timer.melody_playing);
}

TEST_F(CueTest, WithoutAMelodyMuteSilencesTheFallbackBeepToo) {
    sounds.loaded = false;
    load_regular();
    toggle_mute(sv, timer);
    // With no melody loaded the toggle reports the fallback whichever way it switches, so this
    // text does not tell the muted state.
    EXPECT_EQ(timer.status.text,
              "melody.wav introuvable ou illisible (WAV PCM 16 bits) : bip de repli");
    start_or_pause(sv, timer);
    run_s(200);
    EXPECT_EQ(sounds.count("short"), 0);
    toggle_mute(sv, timer); // at 200 s: between phases, nothing to announce
    EXPECT_EQ(sounds.count("short"), 0);
    EXPECT_EQ(timer.status.text,
              "melody.wav introuvable ou illisible (WAV PCM 16 bits) : bip de repli");
    run_s(45);
    EXPECT_EQ(sounds.count("short"), 1); // the phase at 240 s
}

// (The M key reaches toggle_mute through the dispatcher: tests/app.)
TEST_F(CueTest, MutedTheMelodyStaysOffButThePhaseIsShown) {
    load_regular();
    // Muted before the start, so there is no melody to stop: the start itself has to respect the
    // flag.
    toggle_mute(sv, timer);
    EXPECT_TRUE(timer.flags.muted);
    start_or_pause(sv, timer);
    EXPECT_EQ(sounds.count("melody_on"), 0);
    EXPECT_TRUE(timer.agit_in) << "the display still shows the phase";
}

} // namespace
} // namespace tempiro::test
