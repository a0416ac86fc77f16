#include "app/sdl_sounds.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <glib.h>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/peak_limiter.h"
#include "app/speech.h"
#include "base/path_names.h"

namespace tempiro {

namespace {

struct FreeChunk {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using Chunk = std::unique_ptr<Mix_Chunk, FreeChunk>;

// One channel per cue, so that replaying a cue restarts it and the melody
// never cuts the tick off; the voice has its own, and a phrase cuts the
// one before it. The cues are mixed in floating point, which adds them up
// without clipping, and the sum goes through a limiter that holds it under
// -1.5 dBFS, the voice with the others.
constexpr int kChannel[kSoundCueCount] = {0, 1, 2, 3};
constexpr int kFileCues = 3; // the cues played from a file
constexpr const char* kFile[kFileCues] = {"short.wav", "long.wav", "melody.wav"};
// What the voice says when the user wants to hear it.
constexpr const char* kVoiceSample = "Agitez";
// A phrase rendered later than this after it was asked for is not spoken:
// it would say something that is no longer so.
constexpr gint64 kPhraseTooLateUs = 1'500'000;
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
        // The error_code overloads do not throw. A failed file_size returns the largest value,
        // which would pass the size test, hence the check of ec after it.
        if (std::filesystem::is_regular_file(path, ec) &&
            std::filesystem::file_size(path, ec) >= 1 && !ec)
            return path;
    }
    return {};
}

void put_le(std::vector<Uint8>& out, Uint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<Uint8>(value >> (8 * i)));
}

// A rendered phrase as a chunk in the output's own format: SDL_mixer reads
// a WAV image and converts it.
Chunk chunk_of(const SpeechPcm& pcm) {
    if (pcm.samples.empty() || pcm.rate <= 0) return nullptr;
    const auto data = static_cast<Uint32>(pcm.samples.size() * 2);
    std::vector<Uint8> wav;
    wav.reserve(44 + data);
    const auto tag = [&wav](const char* t) { wav.insert(wav.end(), t, t + 4); };
    tag("RIFF");
    put_le(wav, 36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    put_le(wav, 16, 4);
    put_le(wav, 1, 2); // PCM
    put_le(wav, 1, 2); // mono
    put_le(wav, static_cast<Uint32>(pcm.rate), 4);
    put_le(wav, static_cast<Uint32>(pcm.rate * 2), 4);
    put_le(wav, 2, 2);
    put_le(wav, 16, 2);
    tag("data");
    put_le(wav, data, 4);
    for (std::int16_t s : pcm.samples)
        put_le(wav, static_cast<Uint16>(s), 2);
    return Chunk(Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1));
}

std::string phrase_key(const std::string& text, int rate) {
    return std::to_string(rate) + '|' + kSpeechVoice + '|' + text;
}

class SdlSounds final : public Sounds {
  public:
    SdlSounds(const std::vector<std::string>& folders, const std::string& speech_module) {
        // GTK owns the signals and the event loop; SDL only plays sound.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            g_debug("no sound output: %s", SDL_GetError());
            speech_unavailable_ = "pas de sortie sonore";
            return;
        }
        if (Mix_OpenAudio(kRate, AUDIO_F32SYS, 2, kOutputFrames) == 0) {
            Uint16 format = 0;
            int rate = 0;
            Mix_QuerySpec(&rate, &format, &channels_);
            if (format == AUDIO_F32SYS && channels_ >= 1) Mix_SetPostMix(&SdlSounds::limit, this);
        } else if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kOutputFrames) == 0) {
            // Mixed in integers, the sum clips as it is made: headroom
            // instead, the three cues' peaks together below full scale.
            g_debug("no floating-point mix (%s): headroom instead", Mix_GetError());
            Mix_MasterVolume(MIX_MAX_VOLUME / 2);
        } else {
            g_debug("no sound output: %s", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            speech_unavailable_ = "pas de sortie sonore";
            return;
        }
        open_ = true;
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&freq, &format, &channels) && freq > 0) frequency_ = freq;
        Mix_AllocateChannels(8);
        Mix_ReserveChannels(kSoundCueCount);
        for (int i = 0; i < kFileCues; ++i) {
            std::string path = find_sound(folders, kFile[i]);
            if (path.empty()) continue;
            chunk_[i].reset(Mix_LoadWAV(path.c_str()));
            if (chunk_[i])
                file_[i] = path;
            else
                g_debug("%s cannot be decoded: %s", path.c_str(), Mix_GetError());
        }
        open_speech(speech_module);
    }

    ~SdlSounds() override {
        if (worker_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            wake_.notify_all();
            worker_.join();
        }
        if (!open_) return;
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (auto& c : chunk_)
            c.reset();
        phrases_.clear();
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
    void preview(Cue c) override {
        if (c == Cue::Speech)
            say(kVoiceSample);
        else
            play(c, 0);
    }
    int volume(Cue c) const {
        if (!open_) return -1;
        return (Mix_Volume(kChannel[index_of(c)], -1) * 100 + MIX_MAX_VOLUME / 2) / MIX_MAX_VOLUME;
    }

    void prepare_phrases(const std::vector<std::string>& phrases, int rate) override {
        if (!engine_) return;
        std::lock_guard lock(mutex_);
        if (rate > 0 && rate != rate_) {
            rate_ = rate;
            // Rendered at another rate: no longer what the user asked for.
            phrases_.clear();
        }
        for (const std::string& p : phrases)
            if (!phrases_.count(phrase_key(p, rate_))) queue_.push_back({p, false, 0});
        wake_.notify_one();
    }

    void say(const std::string& phrase) override {
        if (!engine_ || phrase.empty()) return;
        std::lock_guard lock(mutex_);
        auto it = phrases_.find(phrase_key(phrase, rate_));
        if (it != phrases_.end() && it->second) {
            Mix_PlayChannel(kChannel[index_of(Cue::Speech)], it->second.get(), 0);
            return;
        }
        // Asked for before it was rendered (the time left, a phrase not
        // prepared): spoken as soon as it is, in front of the others.
        queue_.push_front({phrase, true, g_get_monotonic_time()});
        wake_.notify_one();
    }

    std::string speech_unavailable() override { return speech_unavailable_; }

    int output_latency_ms() override {
        if (!open_) return 0;
        // A cue started now waits for the next mix (half a buffer on
        // average), then plays after the buffer already queued ahead of it.
        return (3 * kOutputFrames * 1000 / frequency_ + 1) / 2;
    }

    bool open() const { return open_; }
    float peak_out() const { return peak_out_.load(); }
    const std::string& file(Cue c) const {
        static const std::string none;
        return index_of(c) < kFileCues ? file_[index_of(c)] : none;
    }
    bool playing(Cue c) const {
        if (!open_) return false;
        if (index_of(c) < kFileCues && !chunk_[index_of(c)]) return false;
        return Mix_Playing(kChannel[index_of(c)]) != 0;
    }
    int phrase_ms(const std::string& phrase) {
        std::lock_guard lock(mutex_);
        auto it = phrases_.find(phrase_key(phrase, rate_));
        if (it == phrases_.end() || !it->second) return 0;
        int freq = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&freq, &format, &channels);
        const int frame = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
        return frame > 0 && freq > 0
                   ? static_cast<int>(static_cast<long long>(it->second->alen) * 1000 /
                                      (static_cast<long long>(frame) * freq))
                   : 0;
    }

  private:
    struct Request {
        std::string text;
        bool play;
        gint64 asked_at; // monotonic us, for a phrase to speak
    };

    // espeak-ng and its data are read here, on the thread that loads the
    // sound module: the first frame does not wait for them either.
    void open_speech(const std::string& module) {
        if (module.empty()) {
            speech_unavailable_ = TEMPIRO_HAVE_SPEECH ? kNoSpeech : kSpeechNotBuilt;
            return;
        }
        OpenedSpeech opened = open_speech_module(module);
        if (!opened.engine) {
            speech_unavailable_ = opened.unavailable;
            g_message("no spoken cues: %s", speech_unavailable_.c_str());
            return;
        }
        engine_ = std::move(opened.engine);
        worker_ = std::thread([this] { render_loop(); });
    }

    // Renders what is asked, one phrase at a time, and speaks those asked
    // to be spoken.
    void render_loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            Request r = std::move(queue_.front());
            queue_.pop_front();
            const int rate = rate_;
            const std::string key = phrase_key(r.text, rate);
            auto it = phrases_.find(key);
            if (it == phrases_.end()) {
                lock.unlock();
                SpeechPcm pcm = engine_->render(r.text, rate);
                trim_and_level(pcm);
                Chunk chunk = chunk_of(pcm);
                if (!chunk) g_message("phrase not rendered: %s", r.text.c_str());
                lock.lock();
                if (rate != rate_) continue; // the rate changed meanwhile
                it = phrases_.insert_or_assign(key, std::move(chunk)).first;
            }
            if (r.play && it->second && g_get_monotonic_time() - r.asked_at < kPhraseTooLateUs)
                Mix_PlayChannel(kChannel[index_of(Cue::Speech)], it->second.get(), 0);
        }
    }

    // Playing on the cue's own channel cuts a sound still going and starts over.
    void play(Cue c, int loops) {
        if (index_of(c) >= kFileCues) return;
        Mix_Chunk* chunk = chunk_[index_of(c)].get();
        if (chunk) Mix_PlayChannel(kChannel[index_of(c)], chunk, loops);
    }
    void halt(Cue c) {
        if (index_of(c) < kFileCues && chunk_[index_of(c)]) Mix_HaltChannel(kChannel[index_of(c)]);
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
    int frequency_ = 44100;
    Chunk chunk_[kFileCues];
    std::string file_[kFileCues];

    // The voice. The worker renders; the main thread plays what is ready.
    std::string speech_unavailable_;
    std::unique_ptr<SpeechEngine> engine_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> queue_;
    std::map<std::string, Chunk> phrases_; // by rate, voice and text
    int rate_ = 160;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace

std::unique_ptr<Sounds> make_sdl_sounds(const std::vector<std::string>& folders,
                                        const std::string& speech_module) {
    return std::make_unique<SdlSounds>(folders, speech_module);
}

bool sdl_output_open(const Sounds& sounds) {
    // The cast gives null for any other Sounds, such as SilentSounds, and the answer is then
    // false.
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

int sdl_phrase_ms(const Sounds& sounds, const std::string& phrase) {
    auto* s = dynamic_cast<const SdlSounds*>(&sounds);
    return s ? const_cast<SdlSounds*>(s)->phrase_ms(phrase) : 0;
}

} // namespace tempiro
