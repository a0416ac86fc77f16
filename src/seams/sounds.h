#pragma once
// The cues of the timer: three sounds and the spoken phrases. The SDL back
// end plays them on one channel each; the test double records the calls.
#include <string>
#include <vector>

namespace tempiro {

enum class SoundCue { Short, End, Melody, Speech };
inline constexpr int kSoundCueCount = 4;

// Why the phrases are not spoken when the back end says nothing more.
inline constexpr const char* kNoSpeech = "pas de synthèse vocale dans cette sortie sonore";

struct Sounds {
    virtual ~Sounds() = default;
    virtual void play_short() = 0; // the tick of the last five seconds
    virtual void play_end() = 0;   // the end of a step
    virtual void stop_end() = 0;
    // The end signal is sounding now: Space then only silences it.
    virtual bool end_playing() = 0;
    virtual void start_melody() = 0; // looped while an agitation lasts
    virtual void stop_melody() = 0;
    virtual bool melody_loaded() = 0;
    // Loudness of one cue, 0 to 100 %; what the user set in the tools window.
    virtual void set_volume(SoundCue, int /*percent*/) {}
    // Plays a cue once for the user to hear it, the melody too; for the
    // voice, a phrase.
    virtual void preview(SoundCue) {}

    // Spoken phrases. Rendering takes far longer than a pass: the phrases a
    // run may need are handed over ahead, rendered away from the countdown
    // and kept, at that many words per minute (also the rate of say).
    virtual void prepare_phrases(const std::vector<std::string>& /*phrases*/,
                                 int /*words_per_minute*/) {}
    // Speaks at once when the phrase is ready; one not prepared is spoken
    // once rendered, or not at all when that comes too late to mean anything.
    virtual void say(const std::string& /*phrase*/) {}
    // Why phrases cannot be spoken, in French; "" when they can.
    virtual std::string speech_unavailable() { return kNoSpeech; }
    // How long after a call a cue is heard, on average (ms): the timer
    // starts each cue that much ahead of its instant.
    virtual int output_latency_ms() { return 0; }
};

// For runs without any sound output.
struct SilentSounds final : Sounds {
    void play_short() override {}
    void play_end() override {}
    void stop_end() override {}
    bool end_playing() override { return false; }
    void start_melody() override {}
    void stop_melody() override {}
    bool melody_loaded() override { return false; }
};

} // namespace tempiro
