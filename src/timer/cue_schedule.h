#pragma once
// The instants of a running step's cues, from its end instant on the tick:
// each agitation's start and end, "Vidangez", the last minutes, the ticks of
// the last seconds and the end. The main window sets a one-shot timer at the
// next one, ahead by the sound output's latency, so that each cue is heard
// on its instant and not at the next 100 ms pass; the pass draws, and sounds
// what a one-shot did not (a test without one, a loop held by a dialog).
// The plan follows the step: a start, a pause, a resume, a sleep caught up or
// any change of its end instant makes it again.
#include <cstdint>
#include <string>
#include <vector>

#include "domain/records.h"
#include "storage/settings_catalogue.h"

namespace tempiro {

struct Services;
struct TimerState;
class Db;

// What the user chose to hear, from the Sons tab of the tools window.
struct CueChoices {
    bool ticks = true;
    bool bell = true;
    bool speech = true;
    bool agitation = true; // "Agitez", "Stop"
    bool drain = true;     // "Vidangez"
    bool next_step = true; // the next step's name at the end
    bool minutes = false;  // "Plus que N minutes"
    int drain_sec = 10;
    int rate = 160; // words per minute
    bool operator==(const CueChoices&) const = default;
};

inline constexpr int kMaxDrainSec = 120;
inline constexpr int kMinSpeechRate = 80;
inline constexpr int kMaxSpeechRate = 320;
// A damaged value reads as the nearest one allowed.
CueChoices read_cue_choices(Db& db);

// The switches of the Sons tab, in its order.
struct CueSwitch {
    const settings::Flag& setting;
    const char* label;
    bool spoken; // greyed out when the voice is off or unavailable
};
inline constexpr CueSwitch kCueSwitches[] = {
    {settings::sound_ticks, "Tic des 5 dernières secondes", false},
    {settings::sound_bell, "Signal de fin d'étape (remplacé par le nom de l'étape suivante)",
     false},
    {settings::speech_on, "Annonces parlées", false},
    {settings::speech_agitation, "« Agitez » à chaque agitation, « Stop » à la fin d'une longue",
     true},
    {settings::speech_drain, "« Vidangez » avant la fin de chaque étape", true},
    {settings::speech_next_step, "Nom de l'étape suivante à la fin d'une étape", true},
    {settings::speech_minutes, "« Plus que N minutes » pendant les 5 dernières minutes", true},
};

inline constexpr const char* kPhraseAgitate = "Agitez";
inline constexpr const char* kPhraseStop = "Stop";
inline constexpr const char* kPhraseDrain = "Vidangez";
// "Stop" closes only the agitations longer than this: after a few seconds
// of inversions it would be one word too many.
inline constexpr int kStopAfterSec = 5;
// Two phrases closer than this would talk over each other: the less
// urgent one is left out.
inline constexpr int kPhraseGapMs = 2000;
// A cue whose instant passed this long ago (the loop was held, the machine
// slept) is not sounded late: a tick two seconds late is worse than none.
inline constexpr int kLateCueMs = 1000;

enum class CueKind { AgitationStart, AgitationEnd, Drain, MinutesLeft, Tick, StepEnd };

struct CueInstant {
    std::int64_t tick = 0; // the instant, on the clock's tick
    CueKind kind = CueKind::Tick;
    int value = 0;      // seconds left for a tick, minutes left, an agitation's length
    std::string phrase; // said then; "" for none
    bool sound = false; // the tick or the bell sounds
    bool operator==(const CueInstant&) const = default;
};

// A cue as it was sounded, and when (the tick of the call).
struct SoundedCue {
    CueInstant cue;
    std::int64_t at = 0;
};

// The running step's plan and how far it has been sounded.
struct CuePlan {
    std::vector<CueInstant> cues;
    std::size_t next = 0; // the first cue not sounded yet
    int step = -1;        // made for this running step and end instant
    std::int64_t end_tick = 0;
    std::int64_t horizon = 0; // sounded up to this tick
    int latency_ms = 0;       // of the sound output, when it was made
    bool stale = false;       // the choices changed: made again, the same countdown
};

// An agitation phase in elapsed seconds, [from, to); overlapping or
// touching phases are one.
struct AgitationPhase {
    int from = 0, to = 0;
    bool operator==(const AgitationPhase&) const = default;
};
// The phases that are announced (scheduled agitation), in order.
std::vector<AgitationPhase> agitation_phases(const AgitationPlan& plan, int total);

// Every cue of step `index`, were it to end at end_tick, in time order;
// phrases only when `speech` (the voice is there and on).
std::vector<CueInstant> step_cues(const TimerState& t, int index, std::int64_t end_tick,
                                  bool speech);

// Sounds the running step's cues whose instant is within the sound
// output's latency from now (re-planning first when the step or its end
// instant changed). Called by every cue update.
void sound_cues(const Services& sv, TimerState& t);
// When the next pass must run for a cue to be heard on its instant: the
// next cue's instant less the latency, or the running step's end; 0 when
// no step counts down.
std::int64_t next_cue_tick(const TimerState& t);

// Every phrase the current scenario's steps may say, once each.
std::vector<std::string> scenario_phrases(const TimerState& t);
// Hands them to the sounds, to be rendered ahead of their cues.
void prepare_phrases(const Services& sv, const TimerState& t);
// After the Sons tab changed a choice: read again, phrases prepared, plan made again.
void apply_cue_choices(const Services& sv, TimerState& t);
// The Sons tab: each remembers the choice and puts it in force at once.
void set_cue_switch(const Services& sv, TimerState& t, const settings::Flag& which, bool on);
void set_drain_seconds(const Services& sv, TimerState& t, int seconds);
void set_speech_rate(const Services& sv, TimerState& t, int words_per_minute);
// What the Sons tab says when the voice cannot speak; "" when it can.
std::string speech_unavailable_text(const Services& sv);

// "Plus que 3 minutes", "Plus qu'une minute".
std::string minutes_left_phrase(int minutes);
// "Il reste 6 minutes 30", "Il reste une minute", "Il reste 45 secondes".
std::string time_left_phrase(int seconds);
// The time-left key: says the running step's time left, or the selected
// one's; tells on the information line why when it cannot.
void speak_time_left(const Services& sv, TimerState& t);

} // namespace tempiro
