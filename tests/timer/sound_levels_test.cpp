// The volume of each cue: remembered, kept within its range, put in force
// at once, and kept for a back end that is not there yet.
#include "timer/sound_levels.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/deferred_sounds.h"
#include "app/sdl_sounds.h"
#include "storage/settings.h"
#include "support/fakes.h"
#include "support/fixtures.h"

namespace tempiro::test {
namespace {

// A level set for a cue goes both to the settings, as text, and to the sound back end;
// apply_sound_levels() reads the settings back and hands them over at the next start. The tests
// follow that path through the recording fake, through DeferredSounds, which holds levels until
// ready(), and into the SDL back end. The fake's volume array is indexed by the cue's number, and
// -1 there means that no level has arrived.
struct SoundLevels : RunFixture {
    RecordingSounds& recorded() { return sounds; }
};

TEST_F(SoundLevels, EachCueKeepsItsOwnRememberedLevel) {
    for (const auto& info : kSoundLevels)
        EXPECT_EQ(read_sound_level(db, info.cue), 100) << info.setting.key; // nothing set yet
    set_sound_level(sv, SoundCue::Melody, 35);
    set_sound_level(sv, SoundCue::Short, 0);
    set_sound_level(sv, SoundCue::End, 80);
    EXPECT_EQ(read_setting_text(db, settings::volume_melody), "35");
    EXPECT_EQ(read_setting_text(db, settings::volume_short), "0");
    EXPECT_EQ(read_setting_text(db, settings::volume_end), "80");
    EXPECT_EQ(recorded().volume[static_cast<int>(SoundCue::Melody)], 35);
    EXPECT_EQ(recorded().volume[static_cast<int>(SoundCue::Short)], 0);
    EXPECT_EQ(recorded().volume[static_cast<int>(SoundCue::End)], 80);

    // The next start puts them back.
    for (int& v : recorded().volume)
        v = -1;
    // The -1 written above is no valid level, so a cue that was skipped here would show.
    apply_sound_levels(sv);
    EXPECT_EQ(recorded().volume[static_cast<int>(SoundCue::Melody)], 35);
    EXPECT_EQ(recorded().volume[static_cast<int>(SoundCue::Short)], 0);
    EXPECT_EQ(recorded().volume[static_cast<int>(SoundCue::End)], 80);
}

// The end bell cannot be silenced by mistake: its range stops at 20 %, and
// a lower or damaged stored value reads as something audible.
TEST_F(SoundLevels, TheEndBellNeverGoesSilent) {
    struct Case {
        const char* stored;
        int end, melody;
    };
    // A plain number under the floor of 20 is raised for the end bell only: 5 reads as 20 there
    // and as 5 for the melody. Text not accepted as a level reads as full volume, so 00040 gives
    // 100, not 40.
    const Case cases[] = {
        {"0", kEndBellFloor, 0}, {"5", kEndBellFloor, 5}, {"55", 55, 55},    {"150", 100, 100},
        {"-3", 100, 100},        {"abc", 100, 100},       {"", 100, 100},    {"1e9", 100, 100},
        {"00040", 100, 100},     {"20", 20, 20},          {"100", 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        write_setting_text(db, settings::volume_end, c.stored);
        write_setting_text(db, settings::volume_melody, c.stored);
        EXPECT_EQ(read_sound_level(db, SoundCue::End), c.end);
        EXPECT_EQ(read_sound_level(db, SoundCue::Melody), c.melody);
    }
    // The level is clamped before it is stored, so the setting holds 20, not 0.
    set_sound_level(sv, SoundCue::End, 0);
    EXPECT_EQ(read_setting_text(db, settings::volume_end), "20");
    EXPECT_EQ(recorded().volume[static_cast<int>(SoundCue::End)], kEndBellFloor);
    // Clamping brings a negative number to the bottom of the range, whereas a stored -3 reads as
    // 100.
    EXPECT_EQ(clamp_sound_level(SoundCue::Short, -10), 0);
    EXPECT_EQ(clamp_sound_level(SoundCue::End, 250), 100);
    EXPECT_EQ(sound_level_text(35), "35 %");
}

TEST(DeferredSoundLevels, LevelsSetBeforeTheBackEndArrivesReachIt) {
    // The factory hands this object to a unique_ptr, so it may run only once, and the raw pointer
    // is good only while its new owner keeps it.
    auto* backend = new RecordingSounds;
    DeferredSounds deferred([backend] { return std::unique_ptr<Sounds>(backend); });
    deferred.set_volume(SoundCue::End, 40);
    deferred.set_volume(SoundCue::Melody, 10);
    deferred.ready();
    EXPECT_EQ(backend->volume[static_cast<int>(SoundCue::End)], 40);
    EXPECT_EQ(backend->volume[static_cast<int>(SoundCue::Melody)], 10);
    // Only levels that were set are passed on; an untouched cue gets no call.
    EXPECT_EQ(backend->volume[static_cast<int>(SoundCue::Short)], -1);
    deferred.set_volume(SoundCue::Short, 70); // once there, straight through
    EXPECT_EQ(backend->volume[static_cast<int>(SoundCue::Short)], 70);
    deferred.preview(SoundCue::Melody);
    EXPECT_EQ(backend->calls.back(), "preview 2");
}

TEST(SdlSoundLevels, TheBackEndSetsEachChannel) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv() may overwrite the text that getenv() points to.
    std::string saved = old ? old : "";
    // The dummy driver needs no sound device; it has to be chosen before the back end opens its
    // output.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        TempDir resources;
        for (const char* n : {"short.wav", "long.wav", "melody.wav"})
            write_file(resources.file(n),
                       read_file(std::string(TEMPIRO_SOURCE_DIR) + "/resources/" + n));
        auto s = make_sdl_sounds({resources.path});
        ASSERT_TRUE(sdl_output_open(*s));
        EXPECT_EQ(sdl_cue_volume(*s, Cue::End), 100);
        s->set_volume(Cue::Melody, 50);
        s->set_volume(Cue::Short, 0);
        // Levels over 100 are capped by the back end itself.
        s->set_volume(Cue::End, 120);
        EXPECT_EQ(sdl_cue_volume(*s, Cue::Melody), 50);
        EXPECT_EQ(sdl_cue_volume(*s, Cue::Short), 0);
        EXPECT_EQ(sdl_cue_volume(*s, Cue::End), 100);
        // Hearing the melody plays it once, not looped.
        s->preview(Cue::Melody);
        EXPECT_TRUE(sdl_cue_playing(*s, Cue::Melody));
        s->stop_melody();
        SilentSounds silent;
        EXPECT_EQ(sdl_cue_volume(silent, Cue::End), -1);
    }
    // A variable that was not set is removed again, since an empty value is not the same as none.
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

} // namespace
} // namespace tempiro::test
