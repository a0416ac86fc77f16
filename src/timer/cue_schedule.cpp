/*
 * Plans the sounds and phrases of a step's countdown and plays them when they are due. step_cues
 * lays them out from the agitation plan, the duration and the user's choices, as instants counted
 * back from the step's end. sound_cues keeps that plan in TimerState, makes it again when the
 * step, its end or the choices change, and performs what has come due; it has to be called
 * repeatedly during a countdown, and next_cue_tick gives the next instant of interest. Changing a
 * setting stores it, reloads the choices and marks the plan stale.
 */
#include "timer/cue_schedule.h"

#include <algorithm>

#include "base/values.h"
#include "seams/clock.h"
#include "seams/services.h"
#include "seams/sounds.h"
#include "storage/settings.h"
#include "timer/engine.h"
#include "timer/timer_state.h"

namespace tempiro {

namespace {

// Which phrase stays when two are too close: the lower, the more urgent.
int phrase_rank(CueKind kind) {
    switch (kind) {
    case CueKind::StepEnd:
        return 0;
    case CueKind::Drain:
        return 1;
    case CueKind::AgitationStart:
        return 2;
    case CueKind::AgitationEnd:
        return 3;
    case CueKind::MinutesLeft:
        return 4;
    // Ticks are planned without a phrase, so they never reach the comparison of ranks.
    case CueKind::Tick:
        break;
    }
    return 5;
}

// Takes the phrases from the most to the least urgent and keeps one only if no kept phrase lies
// closer than kPhraseGapMs on either side. An earlier phrase can therefore yield to a later one: a
// drain notice just before the end gives way to the next step's name. Two phrases exactly the gap
// apart both stay.
void drop_phrases_too_close(std::vector<CueInstant>& cues) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < cues.size(); ++i)
        if (!cues[i].phrase.empty()) order.push_back(i);
    // Stable, so of two phrases with the same rank the earlier is kept. Only indices are sorted,
    // which leaves the cues themselves in order of time.
    std::stable_sort(order.begin(), order.end(), [&cues](std::size_t a, std::size_t b) {
        return phrase_rank(cues[a].kind) < phrase_rank(cues[b].kind);
    });
    std::vector<std::int64_t> kept;
    for (std::size_t i : order) {
        const std::int64_t at = cues[i].tick;
        const bool close = std::any_of(kept.begin(), kept.end(), [at](std::int64_t k) {
            return at - k < kPhraseGapMs && k - at < kPhraseGapMs;
        });
        if (close)
            cues[i].phrase.clear();
        else
            kept.push_back(at);
    }
    // A drain or a minute said by no phrase is no cue at all.
    std::erase_if(cues, [](const CueInstant& c) {
        return c.phrase.empty() && (c.kind == CueKind::Drain || c.kind == CueKind::MinutesLeft);
    });
}

void perform(const Services& sv, TimerState& t, const CueInstant& c) {
    if (c.kind == CueKind::Tick) {
        if (c.sound) sv.sounds.play_short();
        t.last_short_cue_sec = c.value;
    } else if (c.kind == CueKind::StepEnd) {
        if (c.sound) sv.sounds.play_end();
        // The step's end (on the next pass, or a command) rings no more.
        t.end_cue_played = true;
    }
    // A step end may have both a bell and a phrase; the bell is asked for first.
    if (!c.phrase.empty()) sv.sounds.say(c.phrase);
}

void plan_running_step(const Services& sv, TimerState& t, std::int64_t now) {
    CuePlan& p = t.cue_plan;
    const RunStep& s = t.steps[static_cast<size_t>(t.running)];
    // The same countdown made again for other choices: what it sounded stays
    // sounded. A new end instant (a start, a resume, a sleep caught up): from
    // the place in the step its end was set from, not from now, so that the
    // clock turning between the two never loses the start's own cues; what is
    // too late by now is left out as the cues are sounded.
    const bool same = p.stale && p.step == t.running && p.end_tick == s.EndTick;
    // The horizon is the last tick already dealt with, so a plan remade for other choices begins
    // one millisecond after it. For a new end, 90 s left at a resume put the start at EndTick less
    // 90000 ms, the moment of the resume: cues before it are skipped and one exactly on it is
    // kept.
    const std::int64_t from =
        same ? p.horizon + 1
             : std::min(now, s.EndTick - static_cast<std::int64_t>(s.RemainingSec) * 1000);
    // Read once for each plan, so a change in the output's latency is taken up when the plan is
    // next made.
    p.latency_ms = std::max(0, sv.sounds.output_latency_ms());
    // With no working voice step_cues plans no phrases, and the step's end then falls back on its
    // bell.
    const bool speech = t.cues.speech && sv.sounds.speech_unavailable().empty();
    p.cues = step_cues(t, t.running, s.EndTick, speech);
    p.step = t.running;
    p.end_tick = s.EndTick;
    p.stale = false;
    p.next = 0;
    while (p.next < p.cues.size() && p.cues[p.next].tick < from)
        ++p.next;
    p.horizon = from - 1;
}

std::string feminine_count(int n) {
    // espeak-ng reads 21 as "vingt et un": minutes and seconds are feminine.
    switch (n) {
    case 1:
        return "une";
    case 21:
        return "vingt et une";
    case 31:
        return "trente et une";
    case 41:
        return "quarante et une";
    case 51:
        return "cinquante et une";
    default:
        return std::to_string(n);
    }
}

// The noun must be feminine and take a plain "s" in the plural.
std::string counted(int n, const char* noun) {
    return feminine_count(n) + " " + noun + (n > 1 ? "s" : "");
}

} // namespace

CueChoices read_cue_choices(Db& db) {
    CueChoices c;
    c.ticks = read_setting(db, settings::sound_ticks);
    c.bell = read_setting(db, settings::sound_bell);
    c.speech = read_setting(db, settings::speech_on);
    c.agitation = read_setting(db, settings::speech_agitation);
    c.drain = read_setting(db, settings::speech_drain);
    c.next_step = read_setting(db, settings::speech_next_step);
    c.minutes = read_setting(db, settings::speech_minutes);
    // Bounded while still 64 bits wide, so that an out-of-range stored value cannot be mangled by
    // the cast to int.
    c.drain_sec = static_cast<int>(
        std::clamp<std::int64_t>(read_setting(db, settings::drain_sec), 0, kMaxDrainSec));
    c.rate = static_cast<int>(std::clamp<std::int64_t>(read_setting(db, settings::speech_rate),
                                                       kMinSpeechRate, kMaxSpeechRate));
    return c;
}

// Gives the agitations of a step as spans of elapsed seconds, in order, neither overlapping nor
// touching, and none past the end. The list is empty for a mode that is not announced or a step
// without duration.
std::vector<AgitationPhase> agitation_phases(const AgitationPlan& given, int total) {
    std::vector<AgitationPhase> phases;
    if (!mode_info(given.Mode).announced || total <= 0) return phases;
    const AgitationPlan plan = used_seconds(given);
    const auto add = [&phases, total](int from, int to) {
        // A span that runs past the end is cut there, and one with nothing left is dropped.
        to = std::min(to, total);
        if (from < to) phases.push_back({from, to});
    };
    if (plan.InitSec > 0) add(0, plan.InitSec);
    // Repeats begin at multiples of EverySec, leaving out those that would not finish in time or
    // that begin no later than the first agitation ends. For 300 s, every 60 s for 10 s after an
    // initial 60 s, they begin at 120, 180 and 240; 60 touches the first and 300 would end at 310.
    if (plan.EverySec > 0 && plan.DurSec > 0)
        for (int m = plan.EverySec; m + plan.DurSec <= total; m += plan.EverySec)
            if (m > plan.InitSec) add(m, m + plan.DurSec);
    if (plan.MidSec > 0) {
        // Centres the middle agitation: 20 s in a step of 300 s run from 140 to 160. One longer
        // than the step starts at 0 and is cut by add.
        const int h = std::max((total - plan.MidSec) / 2, 0);
        add(h, h + plan.MidSec);
    }
    // Merging compares a span only with the one before it, so they must be in order of their
    // start.
    std::sort(phases.begin(), phases.end(),
              [](const AgitationPhase& a, const AgitationPhase& b) { return a.from < b.from; });
    std::vector<AgitationPhase> merged;
    for (const AgitationPhase& p : phases) {
        // Spans that merely touch are joined as well, or a stop and a start would fall at the same
        // instant. The larger end is kept because a span may lie wholly inside the one before.
        if (!merged.empty() && p.from <= merged.back().to)
            merged.back().to = std::max(merged.back().to, p.to);
        else
            merged.push_back(p);
    }
    return merged;
}

std::vector<CueInstant> step_cues(const TimerState& t, int index, std::int64_t end_tick,
                                  bool speech) {
    std::vector<CueInstant> cues;
    if (!t.has_step(index)) return cues;
    const RunStep& s = t.steps[static_cast<size_t>(index)];
    const int total = s.DurationSec;
    const CueChoices& ch = t.cues;
    const bool say = speech && ch.speech;
    // Turns elapsed seconds into a tick by counting back from the end: in a step of 300 s, second
    // 240 lies 60000 ms before end_tick.
    const auto at = [end_tick, total](int elapsed) {
        return end_tick - static_cast<std::int64_t>(total - elapsed) * 1000;
    };

    // Agitations enter the plan even when they are not spoken, with an empty phrase. The stop is
    // said only after an agitation longer than kStopAfterSec.
    for (const AgitationPhase& ph : agitation_phases(s.Agit, total)) {
        cues.push_back({at(ph.from), CueKind::AgitationStart, ph.to - ph.from,
                        say && ch.agitation ? kPhraseAgitate : "", false});
        // An agitation that lasts to the end is closed by the end itself.
        if (ph.to < total)
            cues.push_back(
                {at(ph.to), CueKind::AgitationEnd, ph.to - ph.from,
                 say && ch.agitation && ph.to - ph.from > kStopAfterSec ? kPhraseStop : "", false});
    }
    // A drain time as long as the step would put the notice at or before its start, so none is
    // planned.
    if (say && ch.drain && ch.drain_sec > 0 && total > ch.drain_sec)
        cues.push_back(
            {at(total - ch.drain_sec), CueKind::Drain, ch.drain_sec, kPhraseDrain, false});
    // The strict comparison leaves out a notice that would fall on the start itself: a step of 180
    // s announces 2 minutes and 1, not 3.
    if (say && ch.minutes)
        for (int n = 5; n >= 1; --n)
            if (n * 60 < total)
                cues.push_back(
                    {at(total - n * 60), CueKind::MinutesLeft, n, minutes_left_phrase(n), false});
    // A step shorter than 5 s ticks from its start: 3 s give 3, 2, 1.
    if (ch.ticks)
        for (int sec = std::min(5, total); sec >= 1; --sec)
            cues.push_back({at(total - sec), CueKind::Tick, sec, "", true});
    // Empty for the last step and for a next step with a blank label, as well as when the
    // announcement is off.
    std::string next = say && ch.next_step && t.has_step(index + 1)
                           ? t.steps[static_cast<size_t>(index) + 1].Label
                           : std::string();
    // Without its name the end is the bell's, whatever the choice: a step
    // never ends unheard.
    const bool bell = ch.bell || next.empty();
    // The label is moved away here, so bell has to be worked out before.
    cues.push_back({end_tick, CueKind::StepEnd, 0, std::move(next), bell});

    // Phrases are thinned in order of time, and cues on the same tick keep the order in which they
    // were added.
    std::stable_sort(cues.begin(), cues.end(),
                     [](const CueInstant& a, const CueInstant& b) { return a.tick < b.tick; });
    drop_phrases_too_close(cues);
    return cues;
}

void sound_cues(const Services& sv, TimerState& t) {
    CuePlan& p = t.cue_plan;
    if (!t.has_step(t.running)) {
        p = CuePlan{};
        return;
    }
    const std::int64_t now = sv.clock.tick_ms();
    const RunStep& s = t.steps[static_cast<size_t>(t.running)];
    if (p.stale || p.step != t.running || p.end_tick != s.EndTick) plan_running_step(sv, t, now);
    // Cues go out early by the output's latency so that they are heard on time: with 200 ms, a cue
    // for tick 10000 is performed from 9800 on.
    const std::int64_t until = now + p.latency_ms;
    while (p.next < p.cues.size() && p.cues[p.next].tick <= until) {
        // The position advances before anything else, so a cue is taken only once, even when it is
        // skipped as too late.
        const CueInstant c = p.cues[p.next++];
        // After a long gap between two calls, old cues are dropped instead of sounding all at
        // once.
        if (c.tick < now - kLateCueMs) continue;
        perform(sv, t, c);
        t.sounded.push_back({c, now});
    }
    // Marks the time up to here as dealt with, whether or not it held a cue. plan_running_step
    // resumes from this point, so it must never move back.
    p.horizon = std::max(p.horizon, until);
}

std::int64_t next_cue_tick(const TimerState& t) {
    // Zero stands for no countdown.
    if (!t.has_step(t.running)) return 0;
    const std::int64_t end = t.steps[static_cast<size_t>(t.running)].EndTick;
    const CuePlan& p = t.cue_plan;
    // With a plan that no longer fits or has no cue left, the step's end is the one instant still
    // known.
    if (p.stale || p.step != t.running || p.end_tick != end || p.next >= p.cues.size()) return end;
    // Brought forward by the same latency as in sound_cues, so that the caller wakes when the cue
    // is to be sent and not when it is to be heard.
    return std::min(end, p.cues[p.next].tick - p.latency_ms);
}

std::vector<std::string> scenario_phrases(const TimerState& t) {
    std::vector<std::string> phrases;
    for (int i = 0; i < static_cast<int>(t.steps.size()); ++i) {
        // Only the phrases are used, so the end tick is arbitrary; this one puts the step's start
        // at 0.
        const std::int64_t end =
            static_cast<std::int64_t>(t.steps[static_cast<size_t>(i)].DurationSec) * 1000;
        // Passing true leaves the state of the voice aside, but the user's own choices in t.cues
        // still decide which phrases exist.
        for (const CueInstant& c : step_cues(t, i, end, true))
            if (!c.phrase.empty() &&
                std::find(phrases.begin(), phrases.end(), c.phrase) == phrases.end())
                phrases.push_back(c.phrase);
    }
    return phrases;
}

void prepare_phrases(const Services& sv, const TimerState& t) {
    if (t.cues.speech) sv.sounds.prepare_phrases(scenario_phrases(t), t.cues.rate);
}

void apply_cue_choices(const Services& sv, TimerState& t) {
    t.cues = read_cue_choices(sv.db);
    // Comes after the choices are read, because both the phrases and the speaking rate are taken
    // from t.cues.
    prepare_phrases(sv, t);
    t.cue_plan.stale = true; // made again at the next cue update
}

void set_cue_switch(const Services& sv, TimerState& t, const settings::Flag& which, bool on) {
    write_setting(sv.db, which, on);
    apply_cue_choices(sv, t);
}

void set_drain_seconds(const Services& sv, TimerState& t, int seconds) {
    write_setting(sv.db, settings::drain_sec,
                  static_cast<std::int64_t>(std::clamp(seconds, 0, kMaxDrainSec)));
    apply_cue_choices(sv, t);
}

void set_speech_rate(const Services& sv, TimerState& t, int words_per_minute) {
    write_setting(
        sv.db, settings::speech_rate,
        static_cast<std::int64_t>(std::clamp(words_per_minute, kMinSpeechRate, kMaxSpeechRate)));
    apply_cue_choices(sv, t);
}

std::string speech_unavailable_text(const Services& sv) {
    const std::string why = sv.sounds.speech_unavailable();
    // An empty reason means that speech works, so there is nothing to tell.
    if (why.empty()) return {};
    return "Annonces parlées indisponibles : " + why +
           ".\nLes autres signaux sonnent comme d'habitude.";
}

std::string minutes_left_phrase(int minutes) {
    if (minutes == 1) return "Plus qu'une minute";
    return "Plus que " + std::to_string(minutes) + " minutes";
}

// Seconds are left out once there are hours, and follow the minutes without a noun: 3725 s give
// "Il reste une heure 2 minutes" and 95 s "Il reste une minute 35". A negative time is spoken as
// 0.
std::string time_left_phrase(int seconds) {
    seconds = std::max(seconds, 0);
    const int h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    std::string text = "Il reste ";
    if (h > 0) {
        text += counted(h, "heure");
        if (m > 0) text += " " + counted(m, "minute");
    } else if (m > 0) {
        text += counted(m, "minute");
        if (s > 0) text += " " + feminine_count(s);
    } else {
        text += counted(s, "seconde");
    }
    return text;
}

void speak_time_left(const Services& sv, TimerState& t) {
    const int i = t.counting_down() ? t.running : t.selected;
    if (!t.has_step(i)) {
        show_status(sv, t, "Aucune étape");
        return;
    }
    const RunStep& s = t.steps[static_cast<size_t>(i)];
    // The running step's time comes from its end tick and the clock; for another step the stored
    // remaining time is current.
    const int left = i == t.running ? seconds_left(s.EndTick, sv.clock.tick_ms()) : s.RemainingSec;
    const std::string phrase = s.finished() ? "Étape terminée" : time_left_phrase(left);
    const std::string shown = s.finished() ? "étape terminée" : "il reste " + format_duration(left);
    // When nothing can be spoken, the status line gives the same information with the reason. The
    // user's own choice is tested before the state of the voice.
    if (!t.cues.speech) {
        show_status(sv, t, "Annonces parlées coupées (T, onglet Sons) : " + shown);
        return;
    }
    if (const std::string why = sv.sounds.speech_unavailable(); !why.empty()) {
        show_status(sv, t, "Annonces parlées indisponibles (" + why + ") : " + shown);
        return;
    }
    sv.sounds.say(phrase);
}

} // namespace tempiro
