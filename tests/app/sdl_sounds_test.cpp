// The SDL back end on SDL's dummy output: which files it finds, what it
// plays, and silence when there is no output at all.
#include <cmath>
#include <cstdlib>
#include <glib.h>
#include <gtest/gtest.h>
#include <optional>

#include "app/sdl_sounds.h"
#include "support/temp_dir.h"

namespace tempiro::test {
namespace {

// Sets an environment variable for the length of a test.
struct ScopedEnv {
    std::string name;
    // Empty means the variable was unset, which differs from set to an empty string. The
    // destructor needs the difference to put back the right state.
    std::optional<std::string> old;
    ScopedEnv(const char* n, const char* value) : name(n) {
        // The old value is read and copied before setenv overwrites it.
        if (const char* v = std::getenv(n)) old = v;
        setenv(n, value, 1);
    }
    // Nested instances unwind in reverse order: one inside a test first restores the fixture's
    // "dummy", then the fixture restores the value from before the test.
    ~ScopedEnv() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

const std::string kResources = std::string(TEMPIRO_SOURCE_DIR) + "/resources/";

std::string wav(const char* name) {
    return read_file(kResources + name);
}

// The fixture outlives the test body, so a back end made in a test is destroyed while the dummy
// driver is still selected and the folders still exist.
struct SdlSoundsTest : ::testing::Test {
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    TempDir data, resources, program;
    // The order is the search priority: data first, then resources, then program.
    std::vector<std::string> folders() const { return {data.path, resources.path, program.path}; }
};

TEST_F(SdlSoundsTest, EachCueComesFromTheFirstFolderWithANonEmptyFile) {
    write_file(data.file("short.wav"), wav("short.wav"));
    write_file(resources.file("short.wav"), wav("short.wav"));
    write_file(data.file("long.wav"), ""); // empty: looked up further
    // With an empty file in data and none in resources, the search has to go on to the third
    // folder.
    write_file(program.file("long.wav"), wav("long.wav"));
    write_file(resources.file("melody.wav"), wav("melody.wav"));
    write_file(program.file("melody.wav"), wav("melody.wav"));

    auto s = make_sdl_sounds(folders());
    ASSERT_TRUE(sdl_output_open(*s));
    EXPECT_EQ(sdl_cue_file(*s, Cue::Short), data.file("short.wav"));
    EXPECT_EQ(sdl_cue_file(*s, Cue::End), program.file("long.wav"));
    EXPECT_EQ(sdl_cue_file(*s, Cue::Melody), resources.file("melody.wav"));
    EXPECT_TRUE(s->melody_loaded());
}

TEST_F(SdlSoundsTest, EachCuePlaysOnItsOwnChannel) {
    for (const char* n : {"short.wav", "long.wav", "melody.wav"})
        write_file(resources.file(n), wav(n));
    auto s = make_sdl_sounds(folders());
    ASSERT_TRUE(sdl_output_open(*s));

    // The three cues start one after another and are checked only then: on a shared channel, a
    // later start would have cut off an earlier cue.
    s->start_melody();
    s->play_short();
    s->play_end();
    EXPECT_TRUE(sdl_cue_playing(*s, Cue::Melody));
    EXPECT_TRUE(sdl_cue_playing(*s, Cue::Short));
    EXPECT_TRUE(sdl_cue_playing(*s, Cue::End));

    s->play_short(); // restarts on the same channel
    s->start_melody();
    EXPECT_TRUE(sdl_cue_playing(*s, Cue::Short));
    EXPECT_TRUE(sdl_cue_playing(*s, Cue::Melody));

    s->stop_end();
    EXPECT_FALSE(sdl_cue_playing(*s, Cue::End));
    EXPECT_TRUE(sdl_cue_playing(*s, Cue::Melody)) << "stopping one cue leaves the others";
    s->stop_melody();
    EXPECT_FALSE(sdl_cue_playing(*s, Cue::Melody));
    // Both cues are already stopped; stopping them again has to be harmless.
    s->stop_melody();
    s->stop_end();
}

TEST_F(SdlSoundsTest, MissingOrUndecodableFilesLeaveTheirCueSilent) {
    // This file is not empty, so the search ends here even though it cannot be decoded. Only a
    // missing or empty file sends the search on to the next folder.
    write_file(data.file("melody.wav"), "RIFF not really a wave file");
    write_file(resources.file("melody.wav"), wav("melody.wav")); // not reached: the first wins
    write_file(resources.file("long.wav"), wav("long.wav"));

    auto s = make_sdl_sounds(folders());
    // With the output open, the silence checked below can come only from the files.
    ASSERT_TRUE(sdl_output_open(*s));
    EXPECT_FALSE(s->melody_loaded());
    EXPECT_EQ(sdl_cue_file(*s, Cue::Melody), "");
    EXPECT_EQ(sdl_cue_file(*s, Cue::Short), "");
    EXPECT_EQ(sdl_cue_file(*s, Cue::End), resources.file("long.wav"));
    s->play_short();
    s->start_melody();
    EXPECT_FALSE(sdl_cue_playing(*s, Cue::Short));
    EXPECT_FALSE(sdl_cue_playing(*s, Cue::Melody));
    s->play_end();
    EXPECT_TRUE(sdl_cue_playing(*s, Cue::End));
}

TEST_F(SdlSoundsTest, WithoutASoundOutputEverythingIsSilent) {
    // Declared before the back end, so that the name is in force when the output is opened and
    // until the back end is gone.
    ScopedEnv none{"SDL_AUDIODRIVER", "no-such-driver"};
    for (const char* n : {"short.wav", "long.wav", "melody.wav"})
        write_file(resources.file(n), wav(n));
    auto s = make_sdl_sounds(folders());
    EXPECT_FALSE(sdl_output_open(*s));
    // The melody file is present and valid, but without an output it does not count as loaded.
    EXPECT_FALSE(s->melody_loaded());
    s->play_short();
    s->play_end();
    s->stop_end();
    s->start_melody();
    s->stop_melody();
    EXPECT_FALSE(sdl_cue_playing(*s, Cue::Short));
    EXPECT_EQ(sdl_cue_file(*s, Cue::Melody), "");
}

TEST_F(SdlSoundsTest, TheOutputCanBeOpenedAgainAfterwards) {
    write_file(resources.file("short.wav"), wav("short.wav"));
    // The back end is destroyed at the end of each pass, so the second pass opens the output after
    // a complete close.
    for (int i = 0; i < 2; ++i) {
        auto s = make_sdl_sounds(folders());
        ASSERT_TRUE(sdl_output_open(*s));
        s->play_short();
        EXPECT_TRUE(sdl_cue_playing(*s, Cue::Short));
    }
    // Asking about a back end that is not SDL's is allowed and gives false.
    SilentSounds silent;
    EXPECT_FALSE(sdl_output_open(silent));
}

// Every cue at full volume at once, as at the loudest moment of a run: the
// mix stays under -1 dBFS. The dummy output mixes in real time; the test
// waits until the bell, the melody and a few ticks have been mixed.
TEST_F(SdlSoundsTest, TheLoudestMomentStaysBelowFullScale) {
    for (const char* n : {"short.wav", "long.wav", "melody.wav"})
        write_file(resources.file(n), wav(n));
    auto s = make_sdl_sounds(folders());
    ASSERT_TRUE(sdl_output_open(*s));
    for (Cue c : {Cue::Short, Cue::End, Cue::Melody})
        s->set_volume(c, 100);
    s->start_melody();
    s->play_end();
    // At most 20 rounds of 100 ms, about two seconds, ending early once the peak reaches 0.8. Each
    // round restarts the tick so that it overlaps the bell and the melody at different points.
    for (int tick = 0; tick < 20 && sdl_output_peak(*s) < 0.8f; ++tick) {
        s->play_short();
        g_usleep(100'000);
    }
    const float peak = sdl_output_peak(*s);
    // This lower bound gives the next check its meaning: a peak of 0 has a logarithm of minus
    // infinity and would pass as below -1 dB.
    EXPECT_GT(peak, 0.8f) << "the cues were mixed, loud";
    // -1 dB is an amplitude of about 0.891, so the peak has to fall between 0.8 and that.
    EXPECT_LE(20 * std::log10(peak), -1.0);
}

} // namespace
} // namespace tempiro::test
