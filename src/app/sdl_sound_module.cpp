// The entry point of the sound module: the program loads it at run time, on
// a thread of its own, so that SDL and its codec libraries stay off the
// start-up path.
#include <string>
#include <vector>

#include "app/sdl_sounds.h"

extern "C" __attribute__((visibility("default"))) tempiro::Sounds*
tempiro_open_sounds(const char* const* folders, int count) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i)
        list.emplace_back(folders[i] ? folders[i] : "");
    return tempiro::make_sdl_sounds(list).release();
}
