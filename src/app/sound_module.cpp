/*
 * Loads the sound module at run time and returns the back end it creates. Each failure on the way
 * gives a SilentSounds instead, so the caller need not test for null.
 */
#include "app/sound_module.h"

#include <gmodule.h>

namespace tempiro {

std::unique_ptr<Sounds> open_sound_module(const std::string& module_path,
                                          const std::vector<std::string>& folders) {
    GModule* module = g_module_open(module_path.c_str(), G_MODULE_BIND_LOCAL);
    if (!module) {
        g_debug("no sound module: %s", g_module_error());
        return std::make_unique<SilentSounds>();
    }
    // SDL keeps threads and callbacks of its own: the module stays loaded.
    g_module_make_resident(module);
    using Open = Sounds* (*)(const char* const*, int);
    gpointer symbol = nullptr;
    if (!g_module_symbol(module, "tempiro_open_sounds", &symbol) || !symbol)
        return std::make_unique<SilentSounds>();
    // These pointers borrow from folders and last only for the call; the entry point copies them
    // into strings of its own.
    std::vector<const char*> list;
    for (const auto& f : folders)
        list.push_back(f.c_str());
    Sounds* sounds = reinterpret_cast<Open>(symbol)(list.data(), static_cast<int>(list.size()));
    if (!sounds) return std::make_unique<SilentSounds>();
    return std::unique_ptr<Sounds>(sounds);
}

} // namespace tempiro
