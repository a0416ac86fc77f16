// The limiter at the end of the sound mix: nothing above its ceiling,
// whatever is summed; a quiet cue alone untouched.
#include "app/peak_limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tempiro::test {
namespace {

constexpr int kRate = 44100;

// Stereo frames of a sum of tones: (amplitude, frequency), for `seconds`.
std::vector<float> tones(std::initializer_list<std::pair<double, double>> parts, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> out(frames * 2);
    for (std::size_t f = 0; f < frames; ++f) {
        double v = 0;
        for (const auto& [amplitude, hz] : parts)
            v += amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(f) / kRate);
        out[2 * f] = out[2 * f + 1] = static_cast<float>(v);
    }
    return out;
}

float peak(const std::vector<float>& v) {
    float p = 0;
    for (float x : v)
        p = std::fmax(p, std::fabs(x));
    return p;
}

TEST(PeakLimiter, NothingLeavesAboveTheCeiling) {
    struct Case {
        const char* what;
        std::vector<float> signal;
    };
    const Case cases[] = {
        {"melody, tick and bell at full scale", tones({{0.66, 440}, {0.54, 1320}, {0.39, 660}}, 1)},
        {"three tones at full scale each", tones({{1.0, 440}, {1.0, 554}, {1.0, 659}}, 1)},
        {"a square burst of 3", std::vector<float>(20000, 3.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PeakLimiter limiter(-1.5, kRate);
        std::vector<float> s = c.signal;
        ASSERT_GT(peak(s), 1.0f);
        limiter.process(s.data(), s.size() / 2, 2);
        EXPECT_LE(peak(s), limiter.ceiling() + 1e-6f);
        EXPECT_LE(20 * std::log10(limiter.peak_out()), -1.0);
        EXPECT_GT(peak(s), 0.5f * limiter.ceiling()) << "loud still";
    }
}

TEST(PeakLimiter, AQuietCueAlonePlaysUntouchedAndTheGainComesBack) {
    PeakLimiter limiter(-1.5, kRate);
    std::vector<float> quiet = tones({{0.5, 440}}, 0.5);
    const std::vector<float> before = quiet;
    limiter.process(quiet.data(), quiet.size() / 2, 2);
    EXPECT_EQ(quiet, before);

    std::vector<float> loud = tones({{2.0, 440}}, 0.2);
    limiter.process(loud.data(), loud.size() / 2, 2);
    EXPECT_LT(limiter.gain(), 0.5f);
    // A second of the quiet cue again: the gain has come back up.
    std::vector<float> after = tones({{0.5, 440}}, 1.0);
    limiter.process(after.data(), after.size() / 2, 2);
    EXPECT_GT(limiter.gain(), 0.99f);
}

// The louder side of a frame sets the gain for both, so the image holds.
TEST(PeakLimiter, BothSidesOfAFrameTakeTheSameGain) {
    PeakLimiter limiter(-1.5, kRate);
    std::vector<float> frame = {2.0f, 0.5f};
    limiter.process(frame.data(), 1, 2);
    EXPECT_NEAR(frame[0] / frame[1], 4.0f, 1e-5f);
    EXPECT_NEAR(frame[0], limiter.ceiling(), 1e-6f);
}

} // namespace
} // namespace tempiro::test
