#pragma once
// The SDL2_mixer back end of the cues and of the spoken phrases.
#include <memory>
#include <string>
#include <vector>

#include "seams/sounds.h"

namespace tempiro {

// Opens the sound output and loads the cue files, each looked up in the
// given folders in order, and the voice from the speech module at that path
// ("" for none). Without a sound output everything stays silent; without a
// voice, the phrases only.
std::unique_ptr<Sounds> make_sdl_sounds(const std::vector<std::string>& folders,
                                        const std::string& speech_module = "");

// What the back end holds, for the journal and the tests. Both answer
// false / "" for a Sounds that did not come from make_sdl_sounds.
using Cue = SoundCue;
bool sdl_output_open(const Sounds& sounds);
// The file the cue was loaded from; "" when the cue is silent.
std::string sdl_cue_file(const Sounds& sounds, Cue cue);
// The cue's channel is sounding now.
bool sdl_cue_playing(const Sounds& sounds, Cue cue);
// The volume of the cue's channel, 0 to 100 %; -1 without an output.
int sdl_cue_volume(const Sounds& sounds, Cue cue);
// The loudest sample the mix has let out since it opened (1 is full scale).
float sdl_output_peak(const Sounds& sounds);
// The phrase is rendered at the current rate and kept; its length in ms
// (0 when it is not).
int sdl_phrase_ms(const Sounds& sounds, const std::string& phrase);

// Frames of the output buffer: SDL mixes this many at a time.
inline constexpr int kOutputFrames = 1024;

} // namespace tempiro
