// The loudest moment of a run, as the sound card would receive it: the
// melody, the end bell and the last seconds' ticks together, every volume at
// full, through SDL's disk output (a file of the mixed samples, in the
// floating point the mix runs in). Prints the peak in dBFS; the baseline is
// what the three cues' own peaks add up to, which an unlimited mix reaches.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <glib.h>
#include <glib/gstdio.h>
#include <iterator>
#include <string>
#include <vector>

#include "app/sdl_sounds.h"

namespace {

// The peak of a 16-bit PCM WAV file's samples, 1 being full scale.
double wav_peak(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The samples follow the "data" chunk's header.
    for (std::size_t i = 12; i + 8 <= bytes.size();) {
        const std::string id(bytes.data() + i, 4);
        std::uint32_t size = 0;
        for (int k = 3; k >= 0; --k)
            size = (size << 8) |
                   static_cast<unsigned char>(bytes[i + 4 + static_cast<std::size_t>(k)]);
        if (id == "data") {
            double peak = 0;
            for (std::size_t j = i + 8; j + 1 < bytes.size() && j < i + 8 + size; j += 2) {
                const auto v =
                    static_cast<std::int16_t>(static_cast<unsigned char>(bytes[j]) |
                                              (static_cast<unsigned char>(bytes[j + 1]) << 8));
                peak = std::fmax(peak, std::fabs(v / 32768.0));
            }
            return peak;
        }
        i += 8 + size + (size & 1);
    }
    return 0;
}

double dbfs(double linear) {
    return 20 * std::log10(std::fmax(linear, 1e-9));
}

} // namespace

int main() {
    const std::string resources = std::string(TEMPIRO_SOURCE_DIR) + "/resources";
    char* dir = g_dir_make_tmp("tempiro-audio-XXXXXX", nullptr);
    if (!dir) return 1;
    const std::string raw = std::string(dir) + "/mix.raw";
    g_setenv("SDL_AUDIODRIVER", "disk", TRUE);
    g_setenv("SDL_DISKAUDIOFILE", raw.c_str(), TRUE);
    {
        auto sounds = tempiro::make_sdl_sounds({resources});
        if (!tempiro::sdl_output_open(*sounds)) {
            std::fprintf(stderr, "bench_audio_peak: no disk audio output\n");
            return 1;
        }
        using tempiro::SoundCue;
        for (SoundCue c : {SoundCue::Short, SoundCue::End, SoundCue::Melody})
            sounds->set_volume(c, 100);
        // The end of an agitated step: the melody loops, the bell rings, the
        // ticks come as fast as they may (a tick every 200 ms, for 2 s).
        sounds->start_melody();
        sounds->play_end();
        for (int i = 0; i < 10; ++i) {
            sounds->play_short();
            g_usleep(200'000);
        }
    } // closes the output: the file is whole
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double peak = 0;
    for (std::size_t i = 0; i + sizeof(float) <= bytes.size(); i += sizeof(float)) {
        float v;
        std::memcpy(&v, bytes.data() + i, sizeof v);
        peak = std::fmax(peak, std::fabs(static_cast<double>(v)));
    }
    double sum = 0;
    for (const char* f : {"/short.wav", "/long.wav", "/melody.wav"})
        sum += wav_peak(resources + f);
    g_remove(raw.c_str());
    g_rmdir(dir);
    g_free(dir);
    if (bytes.empty()) {
        std::fprintf(stderr, "bench_audio_peak: nothing was written\n");
        return 1;
    }
    std::printf("BENCH audio_peak_dbfs %.2f dBFS baseline %.2f dBFS ratio %.2f\n", dbfs(peak),
                dbfs(sum), sum > 0 ? peak / sum : 0.0);
    return 0;
}
