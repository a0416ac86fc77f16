#pragma once
// The last stage of the sound mix: whatever the cues add up to (the melody,
// the tick and the end bell at once, every volume at full), no sample leaves
// above the ceiling. The gain drops at once to what the loudest sample of a
// frame allows and comes back slowly, so a quiet cue alone plays untouched.
// Plain arithmetic on float frames; the SDL back end runs it on its mix.
#include <cmath>
#include <cstddef>

namespace tempiro {

class PeakLimiter {
  public:
    // ceiling_dbfs: the highest level let out, below full scale (0 dBFS).
    PeakLimiter(double ceiling_dbfs, int rate, double release_s = 0.15)
        : ceiling_(static_cast<float>(std::pow(10.0, ceiling_dbfs / 20.0))),
          release_(static_cast<float>(1.0 - std::exp(-1.0 / (release_s * rate)))) {}

    // Interleaved frames of `channels` samples, changed in place.
    void process(float* samples, std::size_t frames, int channels) {
        for (std::size_t f = 0; f < frames; ++f) {
            float* frame = samples + f * static_cast<std::size_t>(channels);
            float peak = 0;
            for (int c = 0; c < channels; ++c)
                peak = std::fmax(peak, std::fabs(frame[c]));
            const float allowed = peak > ceiling_ ? ceiling_ / peak : 1.0f;
            gain_ = allowed < gain_ ? allowed : gain_ + (allowed - gain_) * release_;
            for (int c = 0; c < channels; ++c) {
                frame[c] *= gain_;
                peak_out_ = std::fmax(peak_out_, std::fabs(frame[c]));
            }
        }
    }

    float gain() const { return gain_; }
    float ceiling() const { return ceiling_; }
    // The loudest sample let out since the start.
    float peak_out() const { return peak_out_; }

  private:
    float ceiling_;
    float release_;
    float gain_ = 1.0f;
    float peak_out_ = 0.0f;
};

} // namespace tempiro
