// The speech module: espeak-ng's library behind SpeechEngine. The program
// never links espeak-ng itself; the sound module loads this one, and a
// missing library or voice only leaves the phrases unsaid.
#include <cstdio>
#include <espeak-ng/espeak_ng.h>
#include <mutex>
#include <string>

#include "app/speech.h"

namespace tempiro {
namespace {

// espeak-ng keeps one state for the process: one rendering at a time.
std::mutex& espeak_lock() {
    static std::mutex m;
    return m;
}

// espeak-ng calls this with successive chunks while it synthesizes. user_data is the samples
// vector that render passed in, so each chunk is appended in order; a call without samples adds
// nothing.
int collect(short* wav, int count, espeak_EVENT* events) {
    if (wav && count > 0 && events && events->user_data) {
        auto* out = static_cast<std::vector<std::int16_t>*>(events->user_data);
        out->insert(out->end(), wav, wav + count);
    }
    return 0; // go on
}

// Splits the report: the caller's buffer gets the sentence meant for the user, cut to size and
// still terminated, while the library's own detail goes only to stderr.
void say_why(char* why, int size, const char* what, espeak_ng_STATUS status) {
    char detail[160] = "";
    espeak_ng_GetStatusCodeMessage(status, detail, sizeof detail);
    std::snprintf(why, static_cast<size_t>(size), "%s", what);
    std::fprintf(stderr, "tempiro: espeak-ng: %s\n", detail);
}

class EspeakEngine final : public SpeechEngine {
  public:
    explicit EspeakEngine(int rate) : rate_(rate) {}
    SpeechPcm render(const std::string& text, int words_per_minute) override {
        SpeechPcm pcm;
        // Set before the early return, so an empty text still yields a valid rate.
        pcm.rate = rate_;
        if (text.empty()) return pcm;
        // Taken before the rate is set: the rate belongs to the whole library, and another
        // rendering could change it before this synthesis.
        std::lock_guard lock(espeak_lock());
        espeak_ng_SetParameter(espeakRATE, words_per_minute, 0);
        // The size counts the terminating null. Samples gathered before a failure are dropped, so
        // the caller gets a whole phrase or none.
        if (espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                 espeakCHARS_UTF8, nullptr, &pcm.samples) != ENS_OK ||
            espeak_ng_Synchronize() != ENS_OK)
            pcm.samples.clear();
        return pcm;
    }

  private:
    int rate_;
};

} // namespace
} // namespace tempiro

extern "C" __attribute__((visibility("default"))) tempiro::SpeechEngine*
tempiro_open_speech(const char* voice, char* why, int why_size) {
    // Becomes true only after every step has succeeded, so a failed start is tried again on the
    // next call.
    static bool initialised = false;
    if (!initialised) {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        if (status != ENS_OK) {
            tempiro::say_why(why, why_size,
                             "les données d'espeak-ng sont introuvables (paquet espeak-ng-data)",
                             status);
            return nullptr;
        }
        // Synchronous mode hands the samples to the callback instead of playing them.
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
        if (status != ENS_OK) {
            tempiro::say_why(why, why_size, "espeak-ng ne démarre pas", status);
            return nullptr;
        }
        espeak_SetSynthCallback(tempiro::collect);
        initialised = true;
    }
    // Chosen on every call, and for the whole library: the latest voice also applies to engines
    // opened earlier.
    const espeak_ng_STATUS status = espeak_ng_SetVoiceByName(voice);
    if (status != ENS_OK) {
        tempiro::say_why(why, why_size,
                         "la voix française d'espeak-ng est introuvable (paquet espeak-ng-data)",
                         status);
        return nullptr;
    }
    // The caller owns the engine; open_speech_module puts it in a unique_ptr.
    return new tempiro::EspeakEngine(espeak_ng_GetSampleRate());
}
