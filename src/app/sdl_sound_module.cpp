// The entry point of the sound module: the program loads it at run time, on
// a thread of its own, so that SDL and its codec libraries stay off the
// start-up path. The speech module sits beside it.
#include <dlfcn.h>
#include <string>
#include <vector>

#include "app/sdl_sounds.h"

extern "C" __attribute__((visibility("default"))) tempiro::Sounds*
tempiro_open_sounds(const char* const* folders, int count);

namespace {

std::string speech_module_beside_this_one() {
#if TEMPIRO_HAVE_SPEECH
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&tempiro_open_sounds), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        const auto slash = path.rfind('/');
        return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
               "tempiro-speech.so";
    }
#endif
    return {};
}

} // namespace

extern "C" __attribute__((visibility("default"))) tempiro::Sounds*
tempiro_open_sounds(const char* const* folders, int count) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i)
        list.emplace_back(folders[i] ? folders[i] : "");
    return tempiro::make_sdl_sounds(list, speech_module_beside_this_one()).release();
}
