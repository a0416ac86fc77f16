#include "app/speech.h"

#include <algorithm>
#include <cstdlib>
#include <gmodule.h>

namespace tempiro {

OpenedSpeech open_speech_module(const std::string& module_path, const std::string& voice) {
    OpenedSpeech out;
    if (!g_file_test(module_path.c_str(), G_FILE_TEST_EXISTS)) {
        out.unavailable = "le module de synthèse vocale (tempiro-speech.so) n'est pas installé";
        return out;
    }
    GModule* module = g_module_open(module_path.c_str(), G_MODULE_BIND_LOCAL);
    if (!module) {
        // Most often libespeak-ng1 is not installed: the module needs it.
        g_message("no speech: %s", g_module_error());
        out.unavailable = "la bibliothèque espeak-ng est absente (paquet libespeak-ng1)";
        return out;
    }
    // espeak-ng keeps its state for the whole run.
    g_module_make_resident(module);
    using Open = SpeechEngine* (*)(const char*, char*, int);
    gpointer symbol = nullptr;
    if (!g_module_symbol(module, "tempiro_open_speech", &symbol) || !symbol) {
        out.unavailable = "le module de synthèse vocale est illisible";
        return out;
    }
    char why[256] = "";
    out.engine.reset(reinterpret_cast<Open>(symbol)(voice.c_str(), why, sizeof why));
    if (!out.engine) out.unavailable = *why ? why : "espeak-ng ne démarre pas";
    return out;
}

void trim_and_level(SpeechPcm& pcm) {
    auto& s = pcm.samples;
    if (s.empty()) return;
    int peak = 0;
    for (std::int16_t v : s)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    if (peak == 0) {
        s.clear();
        return;
    }
    // What is below 2 % of the peak at either end is the voice's own
    // silence; 2 ms are kept before the first sound so that it starts from 0.
    const int floor = peak / 50;
    const auto loud = [floor](std::int16_t v) { return std::abs(static_cast<int>(v)) > floor; };
    auto first = std::find_if(s.begin(), s.end(), loud);
    auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
    const auto keep = static_cast<std::ptrdiff_t>(pcm.rate / 500);
    first -= std::min(keep, first - s.begin());
    std::vector<std::int16_t> kept(first, last);
    const double gain = static_cast<double>(kSpeechPeak) / peak;
    for (std::int16_t& v : kept)
        v = static_cast<std::int16_t>(std::clamp(v * gain, -32768.0, 32767.0));
    s = std::move(kept);
}

} // namespace tempiro
