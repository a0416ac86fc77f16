#pragma once
// Opening the sound output and decoding the cues takes longer than drawing
// the first frame; it runs on a thread of its own while GTK starts, and the
// first cue (or shut-down) waits for it.
#include <functional>
#include <future>
#include <memory>

#include "timer/sounds.h"

namespace tempiro {

class DeferredSounds final : public Sounds {
  public:
    explicit DeferredSounds(std::function<std::unique_ptr<Sounds>()> open)
        : pending_(std::async(std::launch::async, std::move(open))) {}
    ~DeferredSounds() override { ready(); }

    void play_short() override { ready().play_short(); }
    void play_end() override { ready().play_end(); }
    void stop_end() override { ready().stop_end(); }
    bool end_playing() override { return ready().end_playing(); }
    void start_melody() override { ready().start_melody(); }
    void stop_melody() override { ready().stop_melody(); }
    bool melody_loaded() override { return ready().melody_loaded(); }

    Sounds& ready() {
        if (!impl_) {
            impl_ = pending_.valid() ? pending_.get() : nullptr;
            if (!impl_) impl_ = std::make_unique<SilentSounds>();
        }
        return *impl_;
    }

  private:
    std::future<std::unique_ptr<Sounds>> pending_;
    std::unique_ptr<Sounds> impl_;
};

} // namespace tempiro
