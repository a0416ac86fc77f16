// The instants of a running step's cues: what they are, that each is
// sounded once on its instant (ahead by the output's latency) through
// pauses, a resume after a crash and a sleep, the phrases a scenario needs,
// and the timer without a voice.
#include <gtest/gtest.h>
#include <memory>

#include "storage/schema.h"
#include "storage/settings.h"
#include "timer/agitation.h"
#include "timer/cue_schedule.h"
#include "timer/run_state.h"
#include "timer_fixture.h"

namespace tempiro::test {
namespace {

using enum AgitationMode;
using K = CueKind;

// A cue by its elapsed time in the step, as the tests write them.
struct At {
    int elapsed_ms;
    CueKind kind;
    int value;
    std::string phrase;
    bool sound;
    bool operator==(const At&) const = default;
};

std::ostream& operator<<(std::ostream& os, const At& a) {
    return os << "{" << a.elapsed_ms << " ms, kind " << static_cast<int>(a.kind) << ", " << a.value
              << ", \"" << a.phrase << "\", " << a.sound << "}";
}

struct CueScheduleTest : TimerFixture {
    static constexpr int kLatency = 35;

    void SetUp() override {
        TimerFixture::SetUp();
        sounds.speech = true;
        sounds.latency_ms = kLatency;
    }

    std::vector<At> relative(const std::vector<CueInstant>& cues, int total) {
        std::vector<At> out;
        (void)total;
        for (const CueInstant& c : cues)
            out.push_back({static_cast<int>(c.tick), c.kind, c.value, c.phrase, c.sound});
        return out;
    }
    // The plan of step i as if it started at tick 0.
    std::vector<At> plan_of(int i, bool speech = true) {
        const int total = at(i).DurationSec;
        return relative(step_cues(timer, i, static_cast<std::int64_t>(total) * 1000, speech),
                        total);
    }

    // The main window's one-shots: the clock jumps to the next cue's pass
    // (a 100 ms pass in between draws, and must not sound anything early).
    void run_one_shots_until(std::int64_t tick) {
        for (int guard = 0; guard < 100000; ++guard) {
            std::int64_t next = next_cue_tick(*run);
            std::int64_t pass_100 = clock.tick + 100;
            if (next == 0 || next > tick) next = tick;
            clock.advance_ms(std::max<std::int64_t>(0, std::min(next, pass_100) - clock.tick));
            pass();
            if (clock.tick >= tick && next_cue_tick(*run) != clock.tick) return;
        }
        FAIL() << "the one-shots never reached " << tick;
    }

    // Every cue sounded so far: exactly latency ahead of its instant, but
    // for those due when the step was started, sounded by the start.
    void expect_on_their_instants(std::initializer_list<std::int64_t> starts) {
        for (const SoundedCue& s : run->sounded) {
            if (s.cue.tick == s.at && std::find(starts.begin(), starts.end(), s.at) != starts.end())
                continue;
            EXPECT_EQ(s.cue.tick - s.at, kLatency)
                << "kind " << static_cast<int>(s.cue.kind) << " value " << s.cue.value;
        }
    }
    std::vector<std::string> said() {
        std::vector<std::string> out;
        for (const std::string& c : sounds.calls)
            if (c.rfind("say ", 0) == 0) out.push_back(c.substr(4));
        return out;
    }
};

const AgitationPlan kEveryMinute = AgitationPlan::make(Scheduled, 60, 60, 10, 0);

// The phases the cues follow are those of the agitation state, second by second.
TEST(AgitationPhases, AreThePhasesOfTheAgitationState) {
    const struct {
        AgitationPlan plan;
        int total;
    } cases[] = {
        {kEveryMinute, 390},
        {AgitationPlan::make(Scheduled, 60, 0, 0, 10), 600},
        {AgitationPlan::make(Scheduled, 0, 0, 0, 10), 8},
        {AgitationPlan::make(Scheduled, 0, 60, 10, 0), 65},
        {AgitationPlan::make(Scheduled, 45, 20, 5, 0), 100},
        {AgitationPlan::make(Scheduled, 0, 50, 10, 0), 60},
        {AgitationPlan::make(Scheduled, 30, 30, 30, 0), 200},  // touching phases: one agitation
        {AgitationPlan::make(Scheduled, 0, 100, 20, 40), 220}, // mid-point over a regular one
        {AgitationPlan::make(Continuous, 0, 0, 0, 0), 300},
        {AgitationPlan::make(None, 60, 60, 10, 0), 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(agitation_summary(c.plan) + " over " + std::to_string(c.total) + " s");
        const auto phases = agitation_phases(c.plan, c.total);
        for (std::size_t i = 1; i < phases.size(); ++i)
            EXPECT_LT(phases[i - 1].to, phases[i].from) << "phases are apart";
        const bool announced = mode_info(c.plan.Mode).announced;
        for (int e = 0; e < c.total; ++e) {
            bool in = false;
            for (const auto& p : phases)
                in = in || (e >= p.from && e < p.to);
            ASSERT_EQ(in, announced && agitation_state(c.plan, c.total, e).in) << "at " << e;
        }
    }
    EXPECT_EQ(agitation_phases(AgitationPlan::make(Scheduled, 30, 30, 30, 0), 200),
              (std::vector<AgitationPhase>{{0, 30}, {60, 180}}));
}

TEST_F(CueScheduleTest, ADeveloperStepSaysWhatToDoAndWhen) {
    write_setting(db, settings::speech_minutes, true);
    load({"Dev",
          {step("Révélateur", 390, KindDeveloper, kEveryMinute), step("Bain d'arrêt", 60),
           step("Fixateur", 300)}});
    EXPECT_EQ(plan_of(0), (std::vector<At>{
                              {0, K::AgitationStart, 60, "Agitez", false},
                              {60'000, K::AgitationEnd, 60, "Stop", false},
                              {90'000, K::MinutesLeft, 5, "Plus que 5 minutes", false},
                              {120'000, K::AgitationStart, 10, "Agitez", false},
                              {130'000, K::AgitationEnd, 10, "Stop", false},
                              {150'000, K::MinutesLeft, 4, "Plus que 4 minutes", false},
                              {180'000, K::AgitationStart, 10, "Agitez", false},
                              {190'000, K::AgitationEnd, 10, "Stop", false},
                              {210'000, K::MinutesLeft, 3, "Plus que 3 minutes", false},
                              {240'000, K::AgitationStart, 10, "Agitez", false},
                              {250'000, K::AgitationEnd, 10, "Stop", false},
                              {270'000, K::MinutesLeft, 2, "Plus que 2 minutes", false},
                              {300'000, K::AgitationStart, 10, "Agitez", false},
                              {310'000, K::AgitationEnd, 10, "Stop", false},
                              {330'000, K::MinutesLeft, 1, "Plus qu'une minute", false},
                              {360'000, K::AgitationStart, 10, "Agitez", false},
                              {370'000, K::AgitationEnd, 10, "Stop", false},
                              {380'000, K::Drain, 10, "Vidangez", false},
                              {385'000, K::Tick, 5, "", true},
                              {386'000, K::Tick, 4, "", true},
                              {387'000, K::Tick, 3, "", true},
                              {388'000, K::Tick, 2, "", true},
                              {389'000, K::Tick, 1, "", true},
                              {390'000, K::StepEnd, 0, "Bain d'arrêt", true},
                          }));
    // The last step has no next name: its end is the bell alone.
    EXPECT_EQ(plan_of(2).back(), (At{300'000, K::StepEnd, 0, "", true}));
}

// Two phrases at once would talk over each other: the more urgent stays.
TEST_F(CueScheduleTest, APhraseTooCloseToAMoreUrgentOneIsLeftOut) {
    write_setting(db, settings::speech_minutes, true);
    write_setting(db, settings::drain_sec, std::int64_t{60});
    // Agitations at 120, 180, 240 and 300 s; 2 minutes left at 240 s, the
    // drain at 300 s; "Stop" 10 s after.
    load({"Dev", {step("Révélateur", 360, KindDeveloper, kEveryMinute), step("Arrêt", 30)}});
    std::vector<At> spoken;
    for (const At& a : plan_of(0))
        if (!a.phrase.empty() && a.elapsed_ms >= 230'000) spoken.push_back(a);
    EXPECT_EQ(spoken, (std::vector<At>{
                          {240'000, K::AgitationStart, 10, "Agitez", false},
                          {250'000, K::AgitationEnd, 10, "Stop", false},
                          {300'000, K::Drain, 60, "Vidangez", false},
                          {310'000, K::AgitationEnd, 10, "Stop", false},
                          {360'000, K::StepEnd, 0, "Arrêt", true},
                      }))
        << "the minute at 240 s gives way to the agitation, the agitation at 300 s to the drain";
    // The agitation keeps its instant for the melody.
    const auto plan = plan_of(0);
    EXPECT_TRUE(std::any_of(plan.begin(), plan.end(), [](const At& a) {
        return a.elapsed_ms == 300'000 && a.kind == K::AgitationStart && a.phrase.empty();
    }));
}

TEST_F(CueScheduleTest, EveryCueIsSoundedOnceOnItsInstantThroughAPause) {
    load({"Dev", {step("Révélateur", 390, KindDeveloper, kEveryMinute), step("Arrêt", 30)}});
    start_or_pause(sv, timer);
    const std::int64_t start = clock.tick;
    const std::vector<CueInstant> whole = timer.cue_plan.cues;
    run_one_shots_until(start + 100'300);
    start_or_pause(sv, timer); // paused with 289.7 s left: 290 s are kept
    EXPECT_EQ(at(0).RemainingSec, 290);
    EXPECT_EQ(next_cue_tick(timer), 0) << "no one-shot while paused";
    clock.advance_ms(20'000);
    pass();
    start_or_pause(sv, timer);
    const std::int64_t end = at(0).EndTick;
    EXPECT_EQ(end, clock.tick + 290'000);
    run_one_shots_until(end + 200);
    ASSERT_TRUE(at(0).finished());

    expect_on_their_instants({start});
    // The same cues as the plan, each once: those after the pause follow
    // the new end instant.
    std::vector<std::pair<CueKind, int>> sounded, planned;
    for (const SoundedCue& s : timer.sounded)
        sounded.emplace_back(s.cue.kind, s.cue.value);
    for (const CueInstant& c : whole)
        planned.emplace_back(c.kind, c.value);
    EXPECT_EQ(sounded, planned);
    const SoundedCue& agitation = timer.sounded[2]; // the regular one at 120 s elapsed
    ASSERT_EQ(agitation.cue.kind, K::AgitationStart);
    EXPECT_EQ(agitation.cue.tick, end - 270'000);
    EXPECT_EQ(sounds.count("end"), 1);
    EXPECT_EQ(sounds.count("short"), 5);
    EXPECT_EQ(said(), (std::vector<std::string>{"Agitez", "Stop", "Agitez", "Stop", "Agitez",
                                                "Stop", "Agitez", "Stop", "Agitez", "Stop",
                                                "Agitez", "Stop", "Vidangez", "Arrêt"}));
}

// A clock read a millisecond later each time, as on a loaded machine: the
// start reads it for the end instant, the plan once more.
struct CreepingClock final : Clock {
    FakeClock& base;
    explicit CreepingClock(FakeClock& c) : base(c) {}
    std::int64_t tick_ms() override { return base.tick++; }
    std::int64_t wall() override { return base.wall(); }
    std::int64_t boot_s() override { return base.boot_s(); }
    std::int64_t boot_ms() override { return base.boot_ms(); }
    std::string boot_id() override { return base.boot_id(); }
};

// The agitation that opens the step is sounded by the start, however late
// in its millisecond the plan is made; a choice changed during the
// countdown sounds nothing a second time.
TEST_F(CueScheduleTest, TheStartsOwnCuesSurviveTheClocksTurningAndAChoiceRepeatsNothing) {
    load({"Dev", {step("Révélateur", 390, KindDeveloper, kEveryMinute), step("Arrêt", 30)}});
    CreepingClock creeping(clock);
    const Services late{db, creeping, sounds, dialogs, windows, awake};
    start_or_pause(late, timer);
    ASSERT_FALSE(timer.sounded.empty());
    EXPECT_EQ(timer.sounded.front().cue.kind, K::AgitationStart);
    EXPECT_EQ(sounds.count("melody_on"), 1);
    EXPECT_EQ(said(), (std::vector<std::string>{"Agitez"}));

    // 35 ms before the end of that agitation, its "Stop" is sounded ahead;
    // the drain choice changed then plans the step again.
    run_one_shots_until(at(0).EndTick - 330'000 - kLatency);
    EXPECT_EQ(said(), (std::vector<std::string>{"Agitez", "Stop"}));
    set_cue_switch(sv, timer, settings::speech_drain, false);
    run_one_shots_until(at(0).EndTick - 300'000);
    EXPECT_EQ(said(), (std::vector<std::string>{"Agitez", "Stop"}));
}

// The melody starts with its cue, ahead of the agitation by the latency,
// and the pass in between does not stop it.
TEST_F(CueScheduleTest, TheMelodyFollowsTheCuesNotThePass) {
    load({"Dev", {step("Révélateur", 390, KindDeveloper, kEveryMinute)}});
    start_or_pause(sv, timer);
    const std::int64_t start = clock.tick;
    run_one_shots_until(start + 119'000);
    sounds.calls.clear();
    clock.tick = start + 120'000 - kLatency - 1;
    pass();
    EXPECT_EQ(sounds.count("melody_on"), 0);
    clock.tick = start + 120'000 - kLatency;
    pass();
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"say Agitez", "melody_on"}));
    EXPECT_FALSE(timer.agit_in) << "the display shows the agitation at its instant";
    clock.tick = start + 120'000 - 10;
    pass();
    EXPECT_EQ(sounds.count("melody_off"), 0);
    clock.tick = start + 120'000;
    pass();
    EXPECT_TRUE(timer.agit_in);
    run_one_shots_until(start + 131'000);
    EXPECT_EQ(sounds.count("melody_off"), 1);
    expect_on_their_instants({start});
}

TEST_F(CueScheduleTest, ASleepCaughtUpLeavesOutTheCuesItSleptThrough) {
    load({"Dev", {step("Révélateur", 390, KindDeveloper, kEveryMinute), step("Arrêt", 30)}});
    start_or_pause(sv, timer);
    const std::int64_t start = clock.tick;
    run_one_shots_until(start + 100'000);
    const std::size_t before = timer.sounded.size();
    clock.sleep_s(195); // the wall runs, the tick does not
    pass();
    EXPECT_EQ(timer.flags.slept_seconds, 195);
    const std::int64_t end = at(0).EndTick;
    EXPECT_EQ(end, start + 195'000);
    EXPECT_EQ(timer.sounded.size(), before) << "nothing of the sleep is sounded late";
    run_one_shots_until(end + 200);
    expect_on_their_instants({start});
    std::vector<int> elapsed;
    for (std::size_t i = before; i < timer.sounded.size(); ++i)
        elapsed.push_back(static_cast<int>(390'000 - (end - timer.sounded[i].cue.tick)));
    EXPECT_EQ(elapsed, (std::vector<int>{300'000, 310'000, 360'000, 370'000, 380'000, 385'000,
                                         386'000, 387'000, 388'000, 389'000, 390'000}));
}

// The program died during the developer; the next one resumes it where the
// bath really is, and its cues follow from there.
TEST_F(CueScheduleTest, AResumeAfterACrashSoundsTheRestOnTheirInstants) {
    load({"Dev", {step("Révélateur", 390, KindDeveloper, kEveryMinute), step("Arrêt", 30)}});
    timer.flags.persistence_enabled = true;
    start_or_pause(sv, timer);
    run_one_shots_until(clock.tick + 115'000);
    db.close(); // killed

    Db db2;
    RecordingSounds sounds2;
    sounds2.speech = true;
    sounds2.latency_ms = kLatency;
    RecordingKeepAwake awake2;
    const Services sv2{db2, clock, sounds2, dialogs, windows, awake2};
    TimerState next;
    next.flags.proc_root = timer.flags.proc_root;
    clock.advance_ms(3'000); // the restart takes 3 s
    ASSERT_TRUE(open_database(db2, places.database).ok);
    ASSERT_TRUE(read_pending_run_state(sv2, next));
    ASSERT_TRUE(select_stored_scenario(sv2, next));
    ASSERT_FALSE(apply_resume(sv2, next).empty());
    ASSERT_TRUE(next.counting_down());
    const std::int64_t end = next.steps[0].EndTick;
    EXPECT_EQ(next.sounded.size(), 0u) << "the cues before the crash are not sounded again";

    for (int guard = 0; next.counting_down() && guard < 10000; ++guard) {
        std::int64_t at_tick = next_cue_tick(next);
        clock.advance_ms(
            std::max<std::int64_t>(0, std::min(at_tick, clock.tick + 100) - clock.tick));
        countdown_pass(sv2, next);
    }
    ASSERT_TRUE(next.steps[0].finished());
    ASSERT_FALSE(next.sounded.empty());
    for (const SoundedCue& s : next.sounded)
        EXPECT_EQ(s.cue.tick - s.at, kLatency);
    // The regular agitation at 120 s elapsed is the first, on the resumed end instant.
    EXPECT_EQ(next.sounded.front().cue.kind, K::AgitationStart);
    EXPECT_EQ(next.sounded.front().cue.tick, end - 270'000);
    EXPECT_EQ(sounds2.count("end"), 1);
    EXPECT_EQ(sounds2.calls.back(), "say Arrêt");
}

// Without a voice the timer times and rings as it always did.
TEST_F(CueScheduleTest, WithoutAVoiceTheTicksTheBellAndTheMelodySoundAsBefore) {
    sounds.speech = false;
    sounds.latency_ms = 0;
    write_setting(db, settings::sound_bell, false); // a bell left to the name, which is not said
    load({"Dev",
          {step("Révélateur", 70, KindDeveloper, AgitationPlan::make(Scheduled, 10, 30, 5, 0)),
           step("Arrêt", 30)}});
    start_or_pause(sv, timer);
    run_s(71);
    EXPECT_TRUE(at(0).finished());
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{
                                "melody_on", "melody_off", "melody_on", "melody_off", "melody_on",
                                "short", "melody_off", "short", "short", "short", "short", "end"}))
        << "the last agitation ends with the first tick, at 65 s";
}

TEST_F(CueScheduleTest, TheBellAndTheTicksAreChoices) {
    const struct {
        bool bell, ticks, speech;
        int index;
        std::vector<std::string> calls;
    } cases[] = {
        {true, true, true, 0, {"short", "short", "short", "end", "say Fixateur"}},
        {false, true, true, 0, {"short", "short", "short", "say Fixateur"}},
        {false, false, true, 0, {"say Fixateur"}},
        {false, true, false, 0, {"short", "short", "short", "end"}}, // no voice: the bell
        {false, false, true, 1, {"end"}},                            // the last step: the bell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bell " << c.bell << " ticks " << c.ticks << " speech "
                                        << c.speech << " step " << c.index);
        sounds.speech = c.speech;
        write_setting(db, settings::sound_bell, c.bell);
        write_setting(db, settings::sound_ticks, c.ticks);
        load({"S" + std::to_string(sounds.calls.size()) + std::to_string(c.index),
              {step("Arrêt", 3), step("Fixateur", 3)}});
        timer.selected = c.index;
        sounds.calls.clear();
        start_or_pause(sv, timer);
        run_s(4);
        EXPECT_TRUE(at(c.index).finished());
        EXPECT_EQ(sounds.calls, c.calls);
        EXPECT_FALSE(sounds.end_sounding && !c.bell && c.speech && c.index == 0);
        sounds.end_sounding = false;
    }
}

TEST_F(CueScheduleTest, TheScenarioPhrasesArePreparedWhenItIsSelected) {
    write_setting(db, settings::speech_rate, std::int64_t{200});
    load({"Dev",
          {step("Révélateur", 390, KindDeveloper, kEveryMinute), step("Bain d'arrêt", 60),
           step("Fixateur", 300), step("Lavage", 5)}});
    EXPECT_EQ(sounds.prepared, (std::vector<std::string>{"Agitez", "Stop", "Vidangez",
                                                         "Bain d'arrêt", "Fixateur", "Lavage"}))
        << "a 5 s wash is too short to be drained 10 s before its end";
    EXPECT_EQ(sounds.prepared_rate, 200);

    set_cue_switch(sv, timer, settings::speech_minutes, true);
    set_cue_switch(sv, timer, settings::speech_agitation, false);
    EXPECT_EQ(sounds.prepared, (std::vector<std::string>{"Plus que 5 minutes", "Plus que 4 minutes",
                                                         "Plus que 3 minutes", "Plus que 2 minutes",
                                                         "Plus qu'une minute", "Vidangez",
                                                         "Bain d'arrêt", "Fixateur", "Lavage"}));
    set_cue_switch(sv, timer, settings::speech_on, false);
    sounds.prepared.clear();
    set_speech_rate(sv, timer, 1000);
    EXPECT_TRUE(sounds.prepared.empty()) << "nothing to render with the voice off";
    EXPECT_EQ(read_setting(db, settings::speech_rate), kMaxSpeechRate);
}

TEST_F(CueScheduleTest, AChoiceMadeDuringACountdownTakesEffectAtOnce) {
    load({"Dev", {step("Révélateur", 390, KindDeveloper, kEveryMinute), step("Arrêt", 30)}});
    start_or_pause(sv, timer);
    const std::int64_t start = clock.tick;
    run_one_shots_until(clock.tick + 370'500);
    set_cue_switch(sv, timer, settings::speech_drain, false);
    sounds.calls.clear();
    run_one_shots_until(clock.tick + 20'000);
    EXPECT_EQ(said(), (std::vector<std::string>{"Arrêt"})) << "no Vidangez any more";
    expect_on_their_instants({start});
}

TEST_F(CueScheduleTest, DamagedOrOutOfRangeChoicesReadAsTheNearestAllowed) {
    DbFixture& f = *this;
    EXPECT_EQ(read_cue_choices(f.db), CueChoices{});
    write_setting_text(f.db, settings::drain_sec, "-5");
    write_setting_text(f.db, settings::speech_rate, "9000");
    write_setting_text(f.db, settings::speech_on, "non");
    CueChoices c = read_cue_choices(f.db);
    EXPECT_EQ(c.drain_sec, 0);
    EXPECT_EQ(c.rate, kMaxSpeechRate);
    EXPECT_TRUE(c.speech) << "a text that is no number reads as the fallback";
    write_setting_text(f.db, settings::drain_sec, "abc");
    EXPECT_EQ(read_cue_choices(f.db).drain_sec, 10);
}

TEST(TimeLeftPhrase, SaysTheTimeAsAPersonWould) {
    const std::pair<int, const char*> cases[] = {
        {0, "Il reste 0 seconde"},
        {1, "Il reste une seconde"},
        {45, "Il reste 45 secondes"},
        {60, "Il reste une minute"},
        {90, "Il reste une minute 30"},
        {390, "Il reste 6 minutes 30"},
        {21 * 60 + 1, "Il reste vingt et une minutes une"},
        {41 * 60 + 21, "Il reste quarante et une minutes vingt et une"},
        {3600, "Il reste une heure"},
        {2 * 3600 + 5 * 60 + 59, "Il reste 2 heures 5 minutes"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(time_left_phrase(seconds), text) << seconds;
    EXPECT_EQ(minutes_left_phrase(1), "Plus qu'une minute");
    EXPECT_EQ(minutes_left_phrase(4), "Plus que 4 minutes");
}

TEST_F(CueScheduleTest, TheTimeLeftKeySpeaksOrSaysWhyNot) {
    load({"Dev", {step("Révélateur", 390, KindDeveloper), step("Arrêt", 30)}});
    speak_time_left(sv, timer);
    EXPECT_EQ(said(), (std::vector<std::string>{"Il reste 6 minutes 30"}));
    start_or_pause(sv, timer);
    run_ms(12'400);
    move_selection(sv, timer, +1); // the running step is the one told
    speak_time_left(sv, timer);
    EXPECT_EQ(said().back(), "Il reste 6 minutes 18");

    sounds.speech = false;
    speak_time_left(sv, timer);
    EXPECT_EQ(timer.status.text,
              std::string("Annonces parlées indisponibles (") + kNoSpeech + ") : il reste 06:18");
    set_cue_switch(sv, timer, settings::speech_on, false);
    speak_time_left(sv, timer);
    EXPECT_EQ(timer.status.text, "Annonces parlées coupées (T, onglet Sons) : il reste 06:18");
    EXPECT_EQ(said().size(), 2u);
}

} // namespace
} // namespace tempiro::test
