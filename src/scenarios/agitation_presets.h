#pragma once
// The fixed agitation presets offered for a step, by index, and the rule that
// recognises one in a stored plan.
#include <string>

#include "domain/records.h"

namespace tempiro {

// Indexes 0 to 9 are presets; the editor's choice adds "Personnalisée..." after
// them. Plans are stored as plans, never as an index: a preset may be added.
inline constexpr int kPresetCount = 10;
inline constexpr int kCustomPreset = kPresetCount;

enum PresetIndex : int {
    PresetNone = 0,
    PresetManualMinute = 1, // 1 min au début puis 10 s / min
    PresetContinuous = 2,
    PresetManualSpaced = 3,
    PresetSemiStand = 4,
    PresetStand = 5,
    PresetManualShort = 6, // 10 s au début puis 10 s / min: ILFORD's own agitation
    // The agitation the makers' sheets print for their small-tank times.
    PresetKodak = 7,
    PresetFoma = 8,
    PresetRollei = 9,
};

// The plan of a preset; any index outside the presets gives "Aucune".
AgitationPlan preset_plan(int index);
// The text of a preset; "Personnalisée..." for any index outside the presets.
std::string preset_text(int index);
// The first preset equal to the plan, or -1 when none is.
int matching_preset(const AgitationPlan& plan);
// The index the editor's choice shows for a plan: its preset, else kCustomPreset.
int preset_choice_for(const AgitationPlan& plan);

} // namespace tempiro
