#pragma once
// Loads the sound back end from its module beside the program.
#include <memory>
#include <string>
#include <vector>

#include "seams/sounds.h"

namespace tempiro {

// Silent when the module is missing or cannot be loaded.
std::unique_ptr<Sounds> open_sound_module(const std::string& module_path,
                                          const std::vector<std::string>& folders);

} // namespace tempiro
