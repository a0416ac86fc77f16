/*
 * Hands out a SilentSounds back end, whatever folders are given.
 */
#include "timer/sdl_sounds.h"

namespace tempiro {

std::unique_ptr<Sounds> make_sdl_sounds(const std::vector<std::string>&) {
    return std::make_unique<SilentSounds>();
}

} // namespace tempiro
