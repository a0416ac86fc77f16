// The three cue files shipped in resources/: plain 16-bit PCM WAV, small,
// distinct, the melody loopable without a click, and what the generator
// writes.
#include <cstdint>
#include <cstdlib>
#include <glib.h>
#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tempiro::test {
namespace {

// Reads the three cue files as bytes, decodes them with a small RIFF reader and holds the samples
// to limits on size, level, length and looping. The tests take a Wav from parse and assert its ok
// flag before they look at samples, because a rejected file can leave the fields at zero. The last
// test runs the built generator into a temporary directory and compares its output with the files
// in the resources directory.
const std::string kResources = std::string(TEMPIRO_SOURCE_DIR) + "/resources/";

// ok stays false until a data chunk has been read after a 16-bit fmt chunk. seconds() counts each
// sample as one moment in time, which holds for mono: 11025 samples at 22050 Hz give 0.5. A rate
// of zero gives 0 instead of a division by zero.
struct Wav {
    bool ok = false;
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int> samples;
    double seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
    int peak() const {
        int p = 0;
        for (int s : samples)
            p = std::max(p, std::abs(s));
        return p;
    }
};

// Reads a little-endian number of up to four bytes, starting from the last one: 44 AC (hex)
// becomes AC, then AC44, which is 44100. The caller must keep the range inside b.
unsigned le(const std::string& b, size_t at, int bytes) {
    unsigned v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

Wav parse(const std::string& b) {
    Wav w;
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
    // The RIFF size leaves out its own field and the tag before it, 8 bytes together, so a
    // truncated file or one with bytes appended is refused.
    if (le(b, 4, 4) != b.size() - 8) return w;
    size_t at = 12;
    bool fmt = false;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const size_t len = le(b, at + 4, 4);
        if (at + 8 + len > b.size()) return w;
        if (id == "fmt ") {
            w.format = static_cast<int>(le(b, at + 8, 2));
            w.channels = static_cast<int>(le(b, at + 10, 2));
            w.rate = static_cast<int>(le(b, at + 12, 4));
            w.bits = static_cast<int>(le(b, at + 22, 2));
            fmt = true;
        } else if (id == "data" && fmt && w.bits == 16) {
            // Stopping at i + 1 < len ignores an odd last byte. The cast to 16 bits restores the
            // sign: FFFF becomes -1, not 65535.
            for (size_t i = 0; i + 1 < len; i += 2)
                w.samples.push_back(static_cast<std::int16_t>(le(b, at + 8 + i, 2)));
            w.ok = true;
        }
        // Chunks start at even offsets, so a chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + len + (len & 1);
    }
    return w;
}

TEST(SoundFiles, AreSmallMono16BitPcm) {
    for (const char* name : {"short.wav", "long.wav", "melody.wav"}) {
        SCOPED_TRACE(name);
        const std::string bytes = read_file(kResources + name);
        EXPECT_LT(bytes.size(), 400u * 1024);
        Wav w = parse(bytes);
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_TRUE(w.rate == 22050 || w.rate == 44100);
        EXPECT_LT(w.peak(), 32000) << "no clipping";
        EXPECT_GT(w.peak(), 6000) << "audible in a darkroom";
        // No click when a cue starts or is cut off at its end.
        EXPECT_LE(std::abs(w.samples.front()), 64);
        EXPECT_LE(std::abs(w.samples.back()), 64);
    }
}

TEST(SoundFiles, TheTickIsShortAndTheEndSignalClearlyLonger) {
    Wav tick = parse(read_file(kResources + "short.wav"));
    Wav end = parse(read_file(kResources + "long.wav"));
    ASSERT_TRUE(tick.ok && end.ok);
    EXPECT_LT(tick.seconds(), 0.15) << "five ticks a second apart must stay distinct";
    EXPECT_GT(end.seconds(), 0.8);
    EXPECT_LT(end.seconds(), 3.0);
}

TEST(SoundFiles, TheMelodyLoopsWithoutAJump) {
    Wav m = parse(read_file(kResources + "melody.wav"));
    ASSERT_TRUE(m.ok);
    EXPECT_GE(m.seconds(), 2.0);
    EXPECT_LE(m.seconds(), 8.0);
    // The join from the last sample back to the first is no larger than an
    // ordinary step inside the file.
    int largest_step = 0;
    for (size_t i = 1; i < m.samples.size(); ++i)
        largest_step = std::max(largest_step, std::abs(m.samples[i] - m.samples[i - 1]));
    // With a largest step of 800 the join may jump by 101 at most. The added 1 leaves room for
    // rounding in a very quiet file.
    EXPECT_LE(std::abs(m.samples.front() - m.samples.back()), largest_step / 8 + 1);
    EXPECT_EQ(m.samples.front(), 0);
}

TEST(SoundFiles, TheGeneratorWritesExactlyTheShippedFiles) {
    const std::string tool = std::string(TEMPIRO_BINARY_DIR) + "/make_sounds";
    if (!g_file_test(tool.c_str(), G_FILE_TEST_IS_EXECUTABLE)) GTEST_SKIP() << "not built";
    TempDir out;
    // The argument list must end in a null pointer and borrows the text of tool and out, so both
    // have to outlive the call.
    gchar* argv[] = {const_cast<gchar*>(tool.c_str()), const_cast<gchar*>(out.path.c_str()),
                     nullptr};
    gint status = -1;
    ASSERT_TRUE(g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                             nullptr, &status, nullptr));
    // A successful spawn only says that the child ran; its own failure shows up here.
    ASSERT_EQ(status, 0);
    for (const char* name : {"short.wav", "long.wav", "melody.wav"}) {
        SCOPED_TRACE(name);
        const std::string made = read_file(out.file(name));
        const std::string shipped = read_file(kResources + name);
        // Must stop the test on a mismatch, since the loop below indexes both sample lists by the
        // length of the first.
        ASSERT_EQ(made.size(), shipped.size());
        EXPECT_EQ(made.substr(0, 44), shipped.substr(0, 44));
        // Another libm may round a sample the other way; nothing more.
        Wav a = parse(made), b = parse(shipped);
        ASSERT_TRUE(a.ok && b.ok);
        int worst = 0;
        for (size_t i = 0; i < a.samples.size(); ++i)
            worst = std::max(worst, std::abs(a.samples[i] - b.samples[i]));
        EXPECT_LE(worst, 1);
    }
}

} // namespace
} // namespace tempiro::test
