#include "app/sdl_sounds.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <atomic>
#include <filesystem>
#include <glib.h>
#include <system_error>

#include "app/peak_limiter.h"
#include "base/path_names.h"

namespace tempiro {

namespace {

struct FreeChunk {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using Chunk = std::unique_ptr<Mix_Chunk, FreeChunk>;

// One channel per cue, so that replaying a cue restarts it and the melody
// never cuts the tick off. The cues are mixed in floating point, which adds
// them up without clipping, and the sum goes through a limiter that holds
// it under -1.5 dBFS: channels added later are held with the others.
constexpr int kChannel[3] = {0, 1, 2};
constexpr const char* kFile[3] = {"short.wav", "long.wav", "melody.wav"};
constexpr int kRate = 44100;
constexpr double kCeilingDbfs = -1.5;

int index_of(Cue c) {
    return static_cast<int>(c);
}

// The first folder holding a non-empty file of that name.
std::string find_sound(const std::vector<std::string>& folders, const char* name) {
    for (const auto& folder : folders) {
        if (folder.empty()) continue;
        std::string path = join_path(folder, name);
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec) &&
            std::filesystem::file_size(path, ec) >= 1 && !ec)
            return path;
    }
    return {};
}

class SdlSounds final : public Sounds {
  public:
    explicit SdlSounds(const std::vector<std::string>& folders) {
        // GTK owns the signals and the event loop; SDL only plays sound.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            g_debug("no sound output: %s", SDL_GetError());
            return;
        }
        if (Mix_OpenAudio(kRate, AUDIO_F32SYS, 2, 1024) == 0) {
            Uint16 format = 0;
            int rate = 0;
            Mix_QuerySpec(&rate, &format, &channels_);
            if (format == AUDIO_F32SYS && channels_ >= 1) Mix_SetPostMix(&SdlSounds::limit, this);
        } else if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) == 0) {
            // Mixed in integers, the sum clips as it is made: headroom
            // instead, the three cues' peaks together below full scale.
            g_debug("no floating-point mix (%s): headroom instead", Mix_GetError());
            Mix_MasterVolume(MIX_MAX_VOLUME / 2);
        } else {
            g_debug("no sound output: %s", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        open_ = true;
        Mix_AllocateChannels(8);
        Mix_ReserveChannels(3);
        for (int i = 0; i < 3; ++i) {
            std::string path = find_sound(folders, kFile[i]);
            if (path.empty()) continue;
            chunk_[i].reset(Mix_LoadWAV(path.c_str()));
            if (chunk_[i])
                file_[i] = path;
            else
                g_debug("%s cannot be decoded: %s", path.c_str(), Mix_GetError());
        }
    }

    ~SdlSounds() override {
        if (!open_) return;
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (auto& c : chunk_)
            c.reset();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void play_short() override { play(Cue::Short, 0); }
    void play_end() override { play(Cue::End, 0); }
    void stop_end() override { halt(Cue::End); }
    bool end_playing() override { return playing(Cue::End); }
    void start_melody() override {
        if (!playing(Cue::Melody)) play(Cue::Melody, -1);
    }
    void stop_melody() override { halt(Cue::Melody); }
    bool melody_loaded() override { return chunk_[index_of(Cue::Melody)] != nullptr; }
    void set_volume(Cue c, int percent) override {
        if (!open_) return;
        if (percent < 0) percent = 0;
        if (percent > 100) percent = 100;
        Mix_Volume(kChannel[index_of(c)], (percent * MIX_MAX_VOLUME + 50) / 100);
    }
    void preview(Cue c) override { play(c, 0); }
    int volume(Cue c) const {
        if (!open_) return -1;
        return (Mix_Volume(kChannel[index_of(c)], -1) * 100 + MIX_MAX_VOLUME / 2) / MIX_MAX_VOLUME;
    }

    bool open() const { return open_; }
    float peak_out() const { return peak_out_.load(); }
    const std::string& file(Cue c) const { return file_[index_of(c)]; }
    bool playing(Cue c) const {
        return chunk_[index_of(c)] && Mix_Playing(kChannel[index_of(c)]) != 0;
    }

  private:
    // Playing on the cue's own channel cuts a sound still going and starts over.
    void play(Cue c, int loops) {
        Mix_Chunk* chunk = chunk_[index_of(c)].get();
        if (chunk) Mix_PlayChannel(kChannel[index_of(c)], chunk, loops);
    }
    void halt(Cue c) {
        if (chunk_[index_of(c)]) Mix_HaltChannel(kChannel[index_of(c)]);
    }

    // On SDL's audio thread, after every channel is mixed in.
    static void limit(void* data, Uint8* stream, int bytes) {
        auto* self = static_cast<SdlSounds*>(data);
        const auto frames = static_cast<std::size_t>(bytes) / sizeof(float) /
                            static_cast<std::size_t>(self->channels_);
        self->limiter_.process(reinterpret_cast<float*>(stream), frames, self->channels_);
        self->peak_out_.store(self->limiter_.peak_out());
    }

    bool open_ = false;
    int channels_ = 0;
    PeakLimiter limiter_{kCeilingDbfs, kRate}; // the audio thread's alone
    std::atomic<float> peak_out_{0.0f};
    Chunk chunk_[3];
    std::string file_[3];
};

} // namespace

std::unique_ptr<Sounds> make_sdl_sounds(const std::vector<std::string>& folders) {
    return std::make_unique<SdlSounds>(folders);
}

bool sdl_output_open(const Sounds& sounds) {
    auto* s = dynamic_cast<const SdlSounds*>(&sounds);
    return s && s->open();
}

std::string sdl_cue_file(const Sounds& sounds, Cue cue) {
    auto* s = dynamic_cast<const SdlSounds*>(&sounds);
    return s ? s->file(cue) : std::string();
}

int sdl_cue_volume(const Sounds& sounds, Cue cue) {
    auto* s = dynamic_cast<const SdlSounds*>(&sounds);
    return s ? s->volume(cue) : -1;
}

float sdl_output_peak(const Sounds& sounds) {
    auto* s = dynamic_cast<const SdlSounds*>(&sounds);
    return s ? s->peak_out() : 0.0f;
}

bool sdl_cue_playing(const Sounds& sounds, Cue cue) {
    auto* s = dynamic_cast<const SdlSounds*>(&sounds);
    return s && s->playing(cue);
}

} // namespace tempiro
