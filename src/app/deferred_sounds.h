#pragma once
// Opening the sound output and decoding the cues takes longer than drawing
// the first frame; it runs on a thread of its own while GTK starts, and the
// first cue (or shut-down) waits for it.
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "seams/sounds.h"

namespace tempiro {

class DeferredSounds final : public Sounds {
  public:
    explicit DeferredSounds(std::function<std::unique_ptr<Sounds>()> open)
        : pending_(std::async(std::launch::async, [this, open = std::move(open)] {
              std::unique_ptr<Sounds> s = open();
              // The phrases asked for meanwhile are rendered from here on,
              // still off the main thread.
              std::lock_guard lock(mutex_);
              if (s && phrases_asked_) s->prepare_phrases(phrases_, rate_);
              opened_ = true;
              return s;
          })) {}
    ~DeferredSounds() override { ready(); }

    void play_short() override { ready().play_short(); }
    void play_end() override { ready().play_end(); }
    void stop_end() override { ready().stop_end(); }
    bool end_playing() override { return ready().end_playing(); }
    void start_melody() override { ready().start_melody(); }
    void stop_melody() override { ready().stop_melody(); }
    bool melody_loaded() override { return ready().melody_loaded(); }
    // Set at start-up, before the back end is there: kept until it is.
    void set_volume(SoundCue c, int percent) override {
        volumes_[static_cast<int>(c)] = percent;
        if (impl_) impl_->set_volume(c, percent);
    }
    void preview(SoundCue c) override { ready().preview(c); }
    // Asked for when a scenario is selected, at start-up too: it must not
    // wait for the back end.
    void prepare_phrases(const std::vector<std::string>& phrases, int rate) override {
        {
            std::lock_guard lock(mutex_);
            if (!opened_) {
                phrases_ = phrases;
                rate_ = rate;
                phrases_asked_ = true;
                return;
            }
        }
        ready().prepare_phrases(phrases, rate);
    }
    void say(const std::string& phrase) override { ready().say(phrase); }
    std::string speech_unavailable() override { return ready().speech_unavailable(); }
    int output_latency_ms() override { return ready().output_latency_ms(); }

    Sounds& ready() {
        if (!impl_) {
            impl_ = pending_.valid() ? pending_.get() : nullptr;
            if (!impl_) impl_ = std::make_unique<SilentSounds>();
            for (int i = 0; i < kSoundCueCount; ++i)
                if (volumes_[i] >= 0) impl_->set_volume(static_cast<SoundCue>(i), volumes_[i]);
        }
        return *impl_;
    }

  private:
    int volumes_[kSoundCueCount] = {-1, -1, -1, -1};
    std::mutex mutex_;
    bool opened_ = false;
    bool phrases_asked_ = false;
    std::vector<std::string> phrases_;
    int rate_ = 0;
    std::future<std::unique_ptr<Sounds>> pending_;
    std::unique_ptr<Sounds> impl_;
};

} // namespace tempiro
