#pragma once
// The voice of the spoken cues: espeak-ng, in a module of its own
// (tempiro-speech.so, beside the sound module), so that a machine without
// espeak-ng or its French voice keeps every other cue. Rendering is slow
// next to a countdown pass: the sound back end calls it on a thread of its
// own, ahead of the cues.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tempiro {

// Mono 16-bit samples.
struct SpeechPcm {
    std::vector<std::int16_t> samples;
    int rate = 0; // samples per second
};

class SpeechEngine {
  public:
    virtual ~SpeechEngine() = default;
    // The text spoken at that many words per minute; no samples when it
    // cannot be. Not thread-safe: one thread renders.
    virtual SpeechPcm render(const std::string& text, int words_per_minute) = 0;
};

struct OpenedSpeech {
    std::unique_ptr<SpeechEngine> engine; // null when unavailable
    std::string unavailable;              // why, in French, for the settings
};

// The voice the phrases are spoken in.
inline constexpr const char* kSpeechVoice = "fr";

// The voice from the module at that path.
OpenedSpeech open_speech_module(const std::string& module_path,
                                const std::string& voice = kSpeechVoice);
// Without espeak-ng at build time there is no module to look for.
inline constexpr const char* kSpeechNotBuilt = "Tempiro a été compilé sans espeak-ng";

// Peaks near silence at both ends are cut (the onset of a phrase is its
// instant), and the whole is scaled to peak at kSpeechPeak: the phrases
// then sit at the level of the end bell whatever the voice's own loudness.
inline constexpr std::int16_t kSpeechPeak = 16384; // -6 dBFS
void trim_and_level(SpeechPcm& pcm);

} // namespace tempiro
