/*
 * Holds the preset table and converts between an index, a text and a plan. Recognition compares
 * whole plans, so a stored plan shows as a preset when its mode and seconds agree with a row.
 */
#include "scenarios/agitation_presets.h"

namespace tempiro {

namespace {

struct Preset {
    const char* text;
    AgitationPlan plan;
};

using enum AgitationMode;

// A row's position is its index, so the order must follow PresetIndex. The seconds read start,
// period, duration, mid-point: 60, 30, 5, 0 is 60 s at the start, then 5 s every 30 s.
const Preset kPresets[kPresetCount] = {
    {"Aucune", {None, 0, 0, 0, 0}},
    {"Manuelle : 1 min au début puis 10 s / min", {Scheduled, 60, 60, 10, 0}},
    {"Continue (rotative, Jobo)", {Continuous, 0, 0, 0, 0}},
    {"Manuelle espacée : 30 s au début puis 5 s / min", {Scheduled, 30, 60, 5, 0}},
    {"Semi-stand : 60 s au début + 10 s à mi-parcours", {Scheduled, 60, 0, 0, 10}},
    {"Stand : 30 s au début seulement", {Scheduled, 30, 0, 0, 0}},
    {"Manuelle : 10 s au début puis 10 s / min", {Scheduled, 10, 60, 10, 0}},
    {"Kodak : 5 s au début puis 5 s toutes les 30 s", {Scheduled, 5, 30, 5, 0}},
    {"Foma : 30 s au début puis 10 s / min", {Scheduled, 30, 60, 10, 0}},
    {"Rollei : 60 s au début puis 5 s toutes les 30 s", {Scheduled, 60, 30, 5, 0}},
};

bool is_preset(int index) {
    return index >= 0 && index < kPresetCount;
}

} // namespace

AgitationPlan preset_plan(int index) {
    return is_preset(index) ? kPresets[index].plan : kPresets[PresetNone].plan;
}

std::string preset_text(int index) {
    return is_preset(index) ? kPresets[index].text : "Personnalisée...";
}

int matching_preset(const AgitationPlan& plan) {
    for (int i = 0; i < kPresetCount; ++i)
        if (kPresets[i].plan == plan) return i;
    return -1;
}

int preset_choice_for(const AgitationPlan& plan) {
    // The -1 of no match becomes kCustomPreset, which is 10, the position just after the last
    // preset.
    int i = matching_preset(plan);
    return i >= 0 ? i : kCustomPreset;
}

} // namespace tempiro
