#pragma once
// The SDL2_mixer back end of the three cues.
#include <memory>
#include <string>
#include <vector>

#include "timer/sounds.h"

namespace tempiro {

// Opens the sound output and loads the cue files, each looked up in the
// given folders in order. Without a sound output everything stays silent.
std::unique_ptr<Sounds> make_sdl_sounds(const std::vector<std::string>& folders);

} // namespace tempiro
