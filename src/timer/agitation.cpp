/*
 * Works out where a step stands in its agitation plan and makes the sounds follow. agitation_state
 * is a pure calculation from the plan, the step's length and the elapsed seconds. cue_update calls
 * it twice, once for the display fields of TimerState and once at a later instant for the melody,
 * and remembers in TimerState what it has already started. toggle_mute flips the flag that
 * cue_update reads, and the text functions describe a plan in French.
 */
#include "timer/agitation.h"

#include <algorithm>

#include "seams/keep_awake.h"
#include "seams/services.h"
#include "seams/sounds.h"
#include "storage/settings.h"
#include "timer/cue_schedule.h"
#include "timer/engine.h"
#include "timer/timer_state.h"

namespace tempiro {

AgitationState agitation_state(const AgitationPlan& given, int total, int elapsed) {
    AgitationState st;
    const int e = std::max(elapsed, 0);
    if (mode_info(given.Mode).always_agitating) {
        st.in = true;
        return st;
    }
    // Phases come only from the seconds the mode uses.
    const AgitationPlan plan = used_seconds(given);

    if (plan.InitSec > 0 && e < plan.InitSec) {
        st.in = true;
        st.left = plan.InitSec - e;
    }

    // Regular phases start at the multiples of EverySec after the initial
    // phase; one that would not end before the step does is not held.
    if (plan.EverySec > 0 && plan.DurSec > 0) {
        // k is the number of whole intervals behind e. With 60 s at the start, then 10 s every 60
        // s in a 300 s step, phases begin at 120, 180 and 240: 60 is where the initial phase ends,
        // and one at 300 would overrun the step.
        const int k = e / plan.EverySec;
        if (k >= 1) {
            const int m = k * plan.EverySec;
            if (m > plan.InitSec && m + plan.DurSec <= total && e < m + plan.DurSec) {
                st.in = true;
                st.left = std::max(st.left, m + plan.DurSec - e);
            }
        }
        int m = (k + 1) * plan.EverySec;
        while (m <= plan.InitSec)
            m += plan.EverySec;
        if (m + plan.DurSec <= total) st.next = m - e;
    }

    // One agitation centred in the step (semi-stand).
    if (plan.MidSec > 0) {
        // A 30 s phase in a 600 s step runs from 285 to 315; one longer than the step starts at 0.
        const int h = std::max((total - plan.MidSec) / 2, 0);
        if (e >= h && e < h + plan.MidSec) {
            st.in = true;
            st.left = std::max(st.left, h + plan.MidSec - e);
        } else if (e < h && (st.next < 0 || h - e < st.next)) {
            st.next = h - e;
        }
    }

    // The blocks above may have found a later phase while another is still running; callers get
    // either left or next, not both.
    if (st.in)
        st.next = -1;
    else
        st.left = 0;
    return st;
}

void cue_update(const Services& sv, TimerState& t) {
    t.agit_in = false;
    t.agit_left = 0;
    t.agit_next = -1;
    t.running_mode = AgitationMode::None;
    if (t.has_step(t.running)) {
        const RunStep& s = t.steps[static_cast<size_t>(t.running)];
        t.running_mode = s.Agit.Mode;
        AgitationState st = agitation_state(s.Agit, s.DurationSec, s.DurationSec - s.RemainingSec);
        t.agit_in = st.in;
        t.agit_left = st.left;
        t.agit_next = st.next;
    }
    // The display says what is so now; the sound is ahead by the output's
    // latency, so that the melody is heard when the agitation begins.
    sound_cues(sv, t);
    bool in_ahead = false;
    if (t.has_step(t.running)) {
        const RunStep& s = t.steps[static_cast<size_t>(t.running)];
        // Elapsed time is measured at the horizon, so near the edge of a phase in_ahead can differ
        // from agit_in.
        const int elapsed = s.DurationSec - seconds_left(s.EndTick, t.cue_plan.horizon);
        in_ahead = agitation_state(s.Agit, s.DurationSec, elapsed).in;
    }
    const bool wanted = in_ahead && mode_info(t.running_mode).announced && !t.flags.muted;

    sv.awake.follow(t.counting_down());

    // melody_playing and fallback_beeped keep further calls within the same phase from starting
    // the sound again.
    if (wanted && !t.melody_playing) {
        if (sv.sounds.melody_loaded()) {
            sv.sounds.start_melody();
            t.melody_playing = true;
        } else if (!t.fallback_beeped) {
            // No melody to loop: one beep tells the photographer to agitate.
            sv.sounds.play_short();
            t.fallback_beeped = true;
        }
    } else if (!wanted) {
        if (t.melody_playing) {
            sv.sounds.stop_melody();
            t.melody_playing = false;
        }
        // Muting clears this too, so unmuting within the same phase beeps again.
        t.fallback_beeped = false;
    }
}

void toggle_mute(const Services& sv, TimerState& t) {
    t.flags.muted = !t.flags.muted;
    // Run at once with the new flag, so that a playing melody stops, or a phase under way is heard
    // again, without waiting for another update.
    cue_update(sv, t);
    write_setting(sv.db, settings::mute_melody, t.flags.muted);
    show_status(sv, t,
                t.flags.muted ? "Mélodie d'agitation coupée (M pour la rétablir)"
                              : "Mélodie d'agitation rétablie");
    if (!sv.sounds.melody_loaded())
        show_status(sv, t, "melody.wav introuvable ou illisible (WAV PCM 16 bits) : bip de repli");
}

std::string seconds_text(int seconds) {
    // Only whole minutes from two up are shortened: 60 stays "60 s" and 150 stays "150 s".
    if (seconds >= 120 && seconds % 60 == 0) return std::to_string(seconds / 60) + " min";
    return std::to_string(seconds) + " s";
}

std::string agitation_summary(const AgitationPlan& given) {
    const AgitationPlan plan = used_seconds(given);
    std::string text;
    if (plan.InitSec > 0) text = seconds_text(plan.InitSec) + " au début";
    if (plan.EverySec >= 1 && plan.DurSec >= 1) {
        if (!text.empty()) text += ", puis ";
        text += seconds_text(plan.DurSec) + " toutes les " + seconds_text(plan.EverySec);
    }
    if (plan.MidSec > 0) {
        if (!text.empty()) text += " + ";
        text += seconds_text(plan.MidSec) + " à mi-parcours";
    }
    // A plan with no seconds in use has only its mode's wording to show.
    return text.empty() ? mode_info(plan.Mode).summary : text;
}

} // namespace tempiro
