#pragma once
// How loud each cue plays, set in the tools window and remembered. The end
// bell has a floor: a step that ends unheard is a film over-developed.
#include <string>

#include "seams/sounds.h"
#include "storage/settings_catalogue.h"

namespace tempiro {

struct Services;
struct TimerState;
class Db;

struct SoundLevelInfo {
    SoundCue cue;
    const settings::Percent& setting; // its key is also the slider's name
    const char* label;                // in the tools window
    int floor;                        // the lowest level that can be set
};
// The end bell never goes below this: the slider stops there and a lower
// value found in the settings is raised to it.
inline constexpr int kEndBellFloor = 20;
inline constexpr SoundLevelInfo kSoundLevels[] = {
    {SoundCue::Melody, settings::volume_melody, "Mélodie d'agitation", 0},
    {SoundCue::Short, settings::volume_short, "Tic des 5 dernières secondes", 0},
    {SoundCue::End, settings::volume_end, "Signal de fin d'étape", kEndBellFloor},
    {SoundCue::Speech, settings::volume_speech, "Voix des annonces", 0},
};
const SoundLevelInfo& sound_level_info(SoundCue cue);

// Kept within the cue's floor and 100.
int clamp_sound_level(SoundCue cue, int percent);
// The remembered level, 100 when none.
int read_sound_level(Db& db, SoundCue cue);
// Remembers the level and puts it in force at once.
void set_sound_level(const Services& sv, SoundCue cue, int percent);
// At start: every remembered level to the sound output.
void apply_sound_levels(const Services& sv);
// "80 %"
std::string sound_level_text(int percent);

} // namespace tempiro
