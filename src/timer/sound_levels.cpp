/*
 * Looks up, bounds, stores and applies the loudness of each cue, with kSoundLevels as the one
 * source of setting, floor and label.
 */
#include "timer/sound_levels.h"

#include <algorithm>

#include "seams/services.h"
#include "storage/settings.h"
#include "timer/timer_state.h"

namespace tempiro {

const SoundLevelInfo& sound_level_info(SoundCue cue) {
    for (const auto& info : kSoundLevels)
        if (info.cue == cue) return info;
    // A cue without a row in the table borrows the first one, so the reference returned is valid
    // for any value.
    return kSoundLevels[0];
}

int clamp_sound_level(SoundCue cue, int percent) {
    return std::clamp(percent, sound_level_info(cue).floor, 100);
}

int read_sound_level(Db& db, SoundCue cue) {
    // A damaged value must not silence a cue: it reads as full volume.
    return clamp_sound_level(cue, read_setting(db, sound_level_info(cue).setting));
}

void set_sound_level(const Services& sv, SoundCue cue, int percent) {
    // Clamped once, so the stored and the audible level agree: 5 for the end bell becomes 20 in
    // both.
    int level = clamp_sound_level(cue, percent);
    write_setting(sv.db, sound_level_info(cue).setting, level);
    sv.sounds.set_volume(cue, level);
}

void apply_sound_levels(const Services& sv) {
    for (const auto& info : kSoundLevels)
        sv.sounds.set_volume(info.cue, read_sound_level(sv.db, info.cue));
}

std::string sound_level_text(int percent) {
    return std::to_string(percent) + " %";
}

} // namespace tempiro
