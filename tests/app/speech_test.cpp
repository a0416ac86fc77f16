// The voice: espeak-ng's module renders French phrases, says why it cannot
// when it cannot, and the SDL back end speaks on a channel of its own.
#include <chrono>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include "app/deferred_sounds.h"
#include "app/sdl_sounds.h"
#include "app/speech.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace tempiro::test {
namespace {

int peak(const SpeechPcm& pcm) {
    int p = 0;
    // The result is an int because the magnitude of -32768 is 32768, which does not fit in 16
    // bits. No samples at all give 0.
    for (std::int16_t s : pcm.samples)
        p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}

TEST(TrimAndLevel, CutsTheSilenceAtBothEndsAndPeaksAtTheBellsLevel) {
    SpeechPcm pcm;
    pcm.rate = 1000; // 2 ms = 2 samples
    // The sound proper is 400, -1000, 250; the values up to 5 around it count as silence. Two
    // samples are kept in front, which leaves 0, 3, 400, -1000, 250.
    pcm.samples = {0, 1, -2, 0, 0, 3, 400, -1000, 250, 5, 0, 0, 1};
    trim_and_level(pcm);
    EXPECT_EQ(pcm.samples.size(), 5u)
        << "2 samples kept before the first sound, none after the last";
    // The gain brings the largest sample, 1000, to 16384, hence 16.384. For 400 that gives 6553.6,
    // which the cast cuts to 6553, so rounding to the nearest would fail here.
    EXPECT_EQ(pcm.samples[2], static_cast<std::int16_t>(400 * 16.384));
    EXPECT_EQ(peak(pcm), kSpeechPeak);
    // Nothing but silence has no peak to scale from; the result is empty samples, not amplified
    // zeros.
    SpeechPcm silent{{0, 0, 0}, 1000};
    trim_and_level(silent);
    EXPECT_TRUE(silent.samples.empty());
}

TEST(SpeechModule, AMissingModuleOrVoiceIsSaidInFrench) {
    TempDir dir;
    OpenedSpeech none = open_speech_module(dir.file("tempiro-speech.so"));
    EXPECT_FALSE(none.engine);
    EXPECT_EQ(none.unavailable,
              "le module de synthèse vocale (tempiro-speech.so) n'est pas installé");
    // A module that does not load (here: no library at all) is espeak-ng missing.
    write_file(dir.file("broken.so"), "not a library");
    // The file exists this time, so a failed load must be told apart from a module that is not
    // there: each cause has its own message.
    OpenedSpeech broken = open_speech_module(dir.file("broken.so"));
    EXPECT_FALSE(broken.engine);
    EXPECT_EQ(broken.unavailable, "la bibliothèque espeak-ng est absente (paquet libespeak-ng1)");
#ifdef TEMPIRO_SPEECH_MODULE
    // Here the real module loads and only the voice is unknown, which is a third cause with its
    // own message.
    OpenedSpeech klingon = open_speech_module(TEMPIRO_SPEECH_MODULE, "no-such-voice");
    EXPECT_FALSE(klingon.engine);
    EXPECT_EQ(klingon.unavailable,
              "la voix française d'espeak-ng est introuvable (paquet espeak-ng-data)");
#endif
}

#ifdef TEMPIRO_SPEECH_MODULE
TEST(SpeechModule, RendersFrenchPhrasesAtTheRateAsked) {
    OpenedSpeech voice = open_speech_module(TEMPIRO_SPEECH_MODULE);
    ASSERT_TRUE(voice.engine) << voice.unavailable;
    EXPECT_EQ(voice.unavailable, "");
    SpeechPcm slow = voice.engine->render("Bain d'arrêt", 100);
    SpeechPcm fast = voice.engine->render("Bain d'arrêt", 300);
    // An ASSERT, since the rate is the divisor in the next lines and a rate of 0 must not get that
    // far.
    ASSERT_GT(slow.rate, 8000);
    // Durations are compared in seconds and not in samples, so the check does not depend on both
    // renderings having the same sample rate.
    const double slow_s = static_cast<double>(slow.samples.size()) / slow.rate;
    const double fast_s = static_cast<double>(fast.samples.size()) / fast.rate;
    EXPECT_GT(slow_s, 0.4);
    EXPECT_LT(slow_s, 3.0);
    // At three times the words per minute the phrase would ideally take a third of the time; 0.7
    // leaves room for parts that do not shrink in proportion.
    EXPECT_LT(fast_s, slow_s * 0.7) << "the rate is the words per minute";
    EXPECT_GT(peak(slow), 1000) << "a voice, not silence";
    EXPECT_TRUE(voice.engine->render("", 160).samples.empty());
}
#endif

// Sets an environment variable for the length of a test.
struct DummyDriver {
    std::string old;
    // Tells an unset variable from an empty one, so that the destructor unsets it only if it was
    // not there before.
    bool had = false;
    DummyDriver() {
        // The comma makes both assignments the body of the if; a semicolon in its place would set
        // had every time.
        if (const char* v = std::getenv("SDL_AUDIODRIVER")) old = v, had = true;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~DummyDriver() {
        if (had)
            setenv("SDL_AUDIODRIVER", old.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
};

// Polls every 10 ms up to 500 times, so for about five seconds, because rendering goes on in the
// background. A condition that never comes true gives false and a failed check, not a hang.
template <typename F> bool eventually(F cond) {
    for (int i = 0; i < 500; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(DeferredSounds, PhrasesAskedBeforeTheBackEndOpenedReachItAllTheSame) {
    std::promise<void> go;
    auto opened = go.get_future();
    // Filled in by the factory below. The object belongs to sounds, so the pointer is good only
    // while sounds lives.
    RecordingSounds* back = nullptr;
    DeferredSounds sounds([&] {
        // The factory blocks until go is set, further down in this same test. If the constructor
        // or prepare_phrases ran it on the calling thread or waited for it, the test would never
        // get there.
        opened.wait(); // the program asks for phrases while the module loads
        auto s = std::make_unique<RecordingSounds>();
        back = s.get();
        return std::unique_ptr<Sounds>(std::move(s));
    });
    sounds.prepare_phrases({"Fixateur"}, 180); // returns at once
    go.set_value();
    // This has to come before back is read: the factory sets the pointer, and only after this wait
    // is it sure to have finished.
    sounds.ready();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->prepared, (std::vector<std::string>{"Fixateur"}));
    EXPECT_EQ(back->prepared_rate, 180);
    sounds.prepare_phrases({"Lavage"}, 180); // once there, straight to it
    EXPECT_EQ(back->prepared, (std::vector<std::string>{"Lavage"}));
}

TEST(SdlVoice, WithoutTheModuleThePhrasesAloneGo) {
    DummyDriver dummy;
    TempDir dir;
    auto s = make_sdl_sounds({dir.path});
    ASSERT_TRUE(sdl_output_open(*s));
    // No module path is given here, so the reason depends on whether the build includes speech at
    // all.
    EXPECT_EQ(s->speech_unavailable(), TEMPIRO_HAVE_SPEECH ? kNoSpeech : kSpeechNotBuilt);
    s->prepare_phrases({"Agitez"}, 160);
    // Preparing and saying a phrase without a voice must be harmless and leave the speech channel
    // idle.
    s->say("Agitez");
    EXPECT_FALSE(sdl_cue_playing(*s, Cue::Speech));
    // A cue started now is heard after a buffer and a half, on average.
    EXPECT_EQ(s->output_latency_ms(), 35);
    // With a path to a file that does not exist, the back end passes on the module loader's own
    // message.
    auto none = make_sdl_sounds({dir.path}, dir.file("tempiro-speech.so"));
    EXPECT_EQ(none->speech_unavailable(),
              "le module de synthèse vocale (tempiro-speech.so) n'est pas installé");
}

#ifdef TEMPIRO_SPEECH_MODULE
TEST(SdlVoice, PhrasesAreRenderedAheadAndSpokenOnTheirOwnChannel) {
    DummyDriver dummy;
    TempDir dir;
    auto s = make_sdl_sounds({dir.path}, TEMPIRO_SPEECH_MODULE);
    ASSERT_TRUE(sdl_output_open(*s));
    ASSERT_EQ(s->speech_unavailable(), "");
    s->prepare_phrases({"Agitez", "Vidangez"}, 160);
    // A length of 0 means not rendered yet. Waiting for the last phrase and then checking "Agitez"
    // at once relies on phrases being rendered in the order given.
    ASSERT_TRUE(eventually([&] { return sdl_phrase_ms(*s, "Vidangez") > 0; }));
    EXPECT_GT(sdl_phrase_ms(*s, "Agitez"), 200);
    s->set_volume(Cue::Speech, 40);
    EXPECT_EQ(sdl_cue_volume(*s, Cue::Speech), 40);
    // The bell keeps its 100, so setting the voice to 40 touched no other channel.
    EXPECT_EQ(sdl_cue_volume(*s, Cue::End), 100) << "the voice has its own volume";
    s->say("Agitez");
    EXPECT_TRUE(sdl_cue_playing(*s, Cue::Speech)) << "a prepared phrase is spoken at once";
    EXPECT_FALSE(sdl_cue_playing(*s, Cue::End));

    // Not prepared: rendered, then spoken.
    s->say("Il reste 6 minutes 30");
    EXPECT_TRUE(eventually([&] { return sdl_phrase_ms(*s, "Il reste 6 minutes 30") > 0; }));
    // Another rate renders again.
    s->prepare_phrases({"Agitez"}, 250);
    // The new rate drops what was rendered at 160. "Vidangez" is not in the new list and is gone
    // at once; without this check, the wait below could be met by the old "Agitez".
    EXPECT_EQ(sdl_phrase_ms(*s, "Vidangez"), 0);
    EXPECT_TRUE(eventually([&] { return sdl_phrase_ms(*s, "Agitez") > 0; }));
}

#endif
} // namespace
} // namespace tempiro::test
