#pragma once
// The fixed agitation presets offered for a step, by index, and the rule that
// recognises one in a stored plan.
#include <string>

#include "domain/records.h"

namespace tempiro {

// Indexes 0 to 6 are presets; the editor's choice adds "Personnalisée..." at 7.
inline constexpr int kPresetCount = 7;
inline constexpr int kCustomPreset = 7;

enum PresetIndex : int {
    PresetNone = 0,
    PresetManualMinute = 1, // 1 min au début puis 10 s / min
    PresetContinuous = 2,
    PresetManualSpaced = 3,
    PresetSemiStand = 4,
    PresetStand = 5,
    PresetManualShort = 6, // 10 s au début puis 10 s / min
};

// The plan of a preset; any index outside 1 to 6 gives "Aucune".
AgitationPlan preset_plan(int index);
// The text of a preset; "Personnalisée..." for any index outside 0 to 6.
std::string preset_text(int index);
// The first preset equal to the plan, or -1 when none is.
int matching_preset(const AgitationPlan& plan);
// The index the editor's choice shows for a plan: its preset, else kCustomPreset.
int preset_choice_for(const AgitationPlan& plan);

} // namespace tempiro
