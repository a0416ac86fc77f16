#pragma once
// Agitation timeline of a step and the sound cues that follow it.
#include <string>

#include "domain/records.h"

namespace tempiro {

struct Services;
struct TimerState;

struct AgitationState {
    bool in = false; // inside an agitation phase (always for continuous)
    int left = 0;    // seconds until the current phase ends; 0 when not in one
    int next = -1;   // seconds until the next phase; -1 when none or in one
};

// total and elapsed in whole seconds.
AgitationState agitation_state(const AgitationPlan& plan, int total, int elapsed);

// Recomputes the running step's agitation state, starts or stops the melody
// and tells the wake inhibitor whether a step counts down.
void cue_update(const Services& sv, TimerState& t);
// Key M: melody off or on, remembered in the settings.
void toggle_mute(const Services& sv, TimerState& t);

// "60 s au début, puis 10 s toutes les 60 s", "Continue", "Aucune" ...
std::string agitation_summary(const AgitationPlan& plan);
// 90 -> "90 s", 120 -> "2 min".
std::string seconds_text(int seconds);

} // namespace tempiro
