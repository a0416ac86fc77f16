// Writes the three cue files of the timer: short.wav (the tick of the last
// five seconds), long.wav (the end of a step) and melody.wav (looped while
// the film is agitated). 16-bit PCM, mono, 22050 Hz, written by hand.
//
//   make_sounds [folder]      (default: resources)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>; // -1 .. 1

void put16(std::vector<unsigned char>& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}
void put_tag(std::vector<unsigned char>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(tag[i]));
}

bool write_wav(const std::string& path, const Samples& samples) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<unsigned char> out;
    put_tag(out, "RIFF");
    put32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    put32(out, kRate * 2); // bytes per second
    put16(out, 2);         // block align
    put16(out, 16);        // bits per sample
    put_tag(out, "data");
    put32(out, data_bytes);
    for (double s : samples) {
        long v = std::lround(std::fmax(-1.0, std::fmin(1.0, s)) * 32767.0);
        put16(out, static_cast<unsigned>(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))));
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

// Raised-cosine ramp 0 -> 1 over n samples.
double ramp(long i, long n) {
    if (i <= 0) return 0.0;
    if (i >= n) return 1.0;
    return 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(n));
}

double sine(double freq, long i) {
    return std::sin(2.0 * kPi * freq * static_cast<double>(i) / kRate);
}

// A crisp tick: 1470 Hz is exactly 15 samples a period, and the 60 ms hold
// 88 whole periods, so it starts and stops on a zero crossing.
Samples short_tick() {
    const long n = 88 * 15;
    Samples s(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = ramp(i, 30) * std::exp(-t / 0.018) * ramp(n - i, 110);
        s[static_cast<size_t>(i)] = 0.8 * env * (0.85 * sine(1470.0, i) + 0.15 * sine(2940.0, i));
    }
    return s;
}

// The end of a step: three bell strokes going down, much lower and longer
// than the tick, so that it is never mistaken for it.
Samples end_chime() {
    const long n = kRate * 17 / 10; // 1.7 s
    const double notes[] = {880.0, 698.46, 523.25};
    const double starts[] = {0.0, 0.28, 0.56};
    Samples s(static_cast<size_t>(n), 0.0);
    for (int k = 0; k < 3; ++k) {
        const long first = std::lround(starts[k] * kRate);
        for (long i = first; i < n; ++i) {
            const long j = i - first;
            double t = static_cast<double>(j) / kRate;
            double env = ramp(j, 90) * std::exp(-t / (k == 2 ? 0.45 : 0.22));
            double bell = sine(notes[k], j) + 0.45 * sine(2.0 * notes[k], j) +
                          0.18 * sine(3.01 * notes[k], j);
            s[static_cast<size_t>(i)] += 0.33 * env * bell;
        }
    }
    for (long i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] *= ramp(n - i, 900);
    return s;
}

// A calm pentatonic phrase of eight half-second notes. With 11025 samples
// a note, every even frequency holds whole periods, each note fades in and
// out to zero, and the loop joins without a click.
Samples melody() {
    const long note_len = kRate / 2;
    const double notes[] = {660, 784, 880, 784, 660, 588, 524, 588}; // E5 G5 A5 G5 E5 D5 C5 D5
    Samples s;
    s.reserve(static_cast<size_t>(note_len) * 8);
    for (double f : notes) {
        for (long i = 0; i < note_len; ++i) {
            double t = static_cast<double>(i) / kRate;
            double env = ramp(i, 660) * ramp(note_len - i, 1800) * (1.0 - 0.35 * t);
            s.push_back(0.45 * env * (0.8 * sine(f, i) + 0.2 * sine(2.0 * f, i)));
        }
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "resources";
    if (!folder.empty() && folder.back() != '/') folder += '/';
    bool ok = write_wav(folder + "short.wav", short_tick()) &&
              write_wav(folder + "long.wav", end_chime()) &&
              write_wav(folder + "melody.wav", melody());
    if (!ok) {
        std::fprintf(stderr, "make_sounds: cannot write the sound files into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
