#pragma once
// The three cues of the timer. The SDL back end plays them on one channel
// each; the test double records the calls.
namespace tempiro {

enum class SoundCue { Short, End, Melody };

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
    // Plays a cue once for the user to hear it, the melody too.
    virtual void preview(SoundCue) {}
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
