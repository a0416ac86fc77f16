// BENCH speech_render_ms: rendering every phrase a five-step scenario may
// say (espeak-ng, through the speech module, as the sound back end does on
// its own thread when the scenario is selected), against the length of the
// speech it makes: the ratio is the share of real time rendering takes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/speech.h"
#include "timer/cue_schedule.h"
#include "timer/timer_state.h"

int main() {
#ifndef TEMPIRO_SPEECH_MODULE
    std::fprintf(stderr, "speech_render: built without espeak-ng\n");
    return 0;
#else
    using namespace tempiro;
    const auto open_start = std::chrono::steady_clock::now();
    OpenedSpeech voice = open_speech_module(TEMPIRO_SPEECH_MODULE);
    const double open_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - open_start)
            .count();
    if (!voice.engine) {
        std::fprintf(stderr, "speech_render: %s\n", voice.unavailable.c_str());
        return 0;
    }
    TimerState t;
    const auto add = [&t](const char* label, int seconds, AgitationPlan plan) {
        RunStep s;
        s.Label = label;
        s.DurationSec = s.RemainingSec = s.NominalSec = seconds;
        s.Agit = plan;
        t.steps.push_back(s);
    };
    add("Révélateur", 390, AgitationPlan::make(AgitationMode::Scheduled, 60, 60, 10, 0));
    add("Bain d'arrêt", 60, AgitationPlan{});
    add("Fixateur", 300, AgitationPlan::make(AgitationMode::Scheduled, 30, 60, 10, 0));
    add("Lavage", 600, AgitationPlan{});
    add("Mouillant", 60, AgitationPlan{});
    t.cues.minutes = true; // every phrase there is
    const std::vector<std::string> phrases = scenario_phrases(t);

    std::vector<double> runs;
    double spoken_ms = 0;
    for (int run = 0; run < 5; ++run) {
        spoken_ms = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& p : phrases) {
            SpeechPcm pcm = voice.engine->render(p, t.cues.rate);
            trim_and_level(pcm);
            spoken_ms += 1000.0 * static_cast<double>(pcm.samples.size()) / pcm.rate;
        }
        runs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(runs.begin(), runs.end());
    const double ms = runs[runs.size() / 2];
    std::fprintf(stderr, "speech_render: %zu phrases; espeak-ng opened in %.1f ms\n",
                 phrases.size(), open_ms);
    std::printf("BENCH speech_render_ms %.1f ms baseline %.1f ms ratio %.3f\n", ms, spoken_ms,
                ms / spoken_ms);
    return 0;
#endif
}
