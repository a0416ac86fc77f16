#pragma once
// The agitation modes, once: how each is stored, what the agitation dialog
// offers for it, which seconds of a plan it uses, how the timer agitates
// it, and how the summary and the display name it. The plan, the timer's
// schedule, the summary text, the agitation dialog and its window, and the
// display's labels all read this table. A new mode is a value of
// AgitationMode and a row of kModes here, and a preset if it gets one
// (scenarios/agitation_presets.cpp).
#include <cstddef>
#include <iterator>

namespace tempiro {

// How a step is agitated. The values are the stored numbers (agit_mode
// columns, the agit_dev_default setting), as in kModes.
enum class AgitationMode : int { None = 0, Continuous = 1, Scheduled = 2 };

// The seconds of a plan. A plan keeps only those its mode uses (the others
// are 0), and two plans of a mode are equal when those are.
enum AgitationParam : unsigned {
    ParamInit = 1u,  // InitSec: agitation at the start
    ParamEvery = 2u, // EverySec: period of the regular agitations
    ParamDur = 4u,   // DurSec: length of each regular agitation
    ParamMid = 8u,   // MidSec: one agitation centred in the step
};
inline constexpr unsigned kAllParams = ParamInit | ParamEvery | ParamDur | ParamMid;

struct AgitationModeInfo {
    AgitationMode mode;
    int stored;               // in the agit_mode columns and the agit_dev_default setting
    const char* dialog_text;  // its entry of "Mode :" in the agitation dialog (in this order)
    unsigned params;          // the seconds it uses: the dialog's entries, the phases
    bool always_agitating;    // agitated all the time by a machine: nothing to announce
    bool announced;           // its phases sound the melody and show on the display
    const char* summary;      // the summary text; with seconds, the text when no phase is set
    const char* running_note; // added to the display while one of its steps runs, or nullptr
    bool marked;              // the display marks its steps ("agit.") and shows their summary
};

// The first row is also what a stored number no mode has reads as: the
// timer, the summary and the agitation dialog have always taken it as none.
inline constexpr AgitationModeInfo kModes[] = {
    {.mode = AgitationMode::None,
     .stored = 0,
     .dialog_text = "Aucune",
     .params = 0,
     .always_agitating = false,
     .announced = false,
     .summary = "Aucune",
     .running_note = nullptr,
     .marked = false},
    {.mode = AgitationMode::Continuous,
     .stored = 1,
     .dialog_text = "Continue (rotative, Jobo) : indication seulement",
     .params = 0,
     .always_agitating = true,
     .announced = false,
     .summary = "Continue",
     .running_note = "agitation continue",
     .marked = true},
    {.mode = AgitationMode::Scheduled,
     .stored = 2,
     .dialog_text = "Planifiée : mélodie + indication",
     .params = kAllParams,
     .always_agitating = false,
     .announced = true,
     .summary = "Planifiée (aucune phase)",
     .running_note = nullptr,
     .marked = true},
};
inline constexpr std::size_t kModeCount = std::size(kModes);

// The row of a mode (the first one for a value no row has).
constexpr const AgitationModeInfo& mode_info(AgitationMode mode) {
    for (const auto& m : kModes)
        if (m.mode == mode) return m;
    return kModes[0];
}

// Its place in kModes: its entry in the dialog's "Mode :" choice.
constexpr int mode_index(AgitationMode mode) {
    for (std::size_t i = 0; i < kModeCount; ++i)
        if (kModes[i].mode == mode) return static_cast<int>(i);
    return 0;
}

constexpr bool uses(AgitationMode mode, AgitationParam param) {
    return (mode_info(mode).params & param) != 0;
}

constexpr int stored_number(AgitationMode mode) {
    return mode_info(mode).stored;
}

static_assert(
    [] {
        if (kModes[0].mode != AgitationMode::None || kModes[0].params != 0) return false;
        for (std::size_t i = 0; i < kModeCount; ++i) {
            if (static_cast<int>(kModes[i].mode) != kModes[i].stored) return false;
            for (std::size_t j = i + 1; j < kModeCount; ++j)
                if (kModes[i].mode == kModes[j].mode || kModes[i].stored == kModes[j].stored)
                    return false;
        }
        return true;
    }(),
    "kModes: none first, each mode once under its own stored number");

} // namespace tempiro
