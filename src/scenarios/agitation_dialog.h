#pragma once
// The behaviour of the dialog "Agitation de l'étape": a plan edited field by
// field, its live summary and the checks of its OK button. The GTK window
// copies its mode choice and entry texts into the state, calls these
// functions and shows the result; it works on a copy of the caller's plan.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/window_parts.h"
#include "domain/records.h"

namespace tempiro {

struct Dialogs;

inline constexpr WindowFrame kAgitationDialogWindow{"Agitation de l'étape", 500, 330};

// The "Mode :" choice: entry i stands for kModes[i].
inline constexpr auto kAgitationModeTexts = [] {
    std::array<const char*, kModeCount> texts{};
    for (std::size_t i = 0; i < kModeCount; ++i)
        texts[i] = kModes[i].dialog_text;
    return texts;
}();
inline constexpr const char* kAgitationModeLabel = "Mode :";
inline constexpr const char* kAgitationInitLabel = "Au début (burst), pendant (s) :";
inline constexpr const char* kAgitationDurLabel = "Puis agiter pendant (s) :";
inline constexpr const char* kAgitationEveryLabel = "... toutes les (s) :";
inline constexpr const char* kAgitationMidLabel = "À mi-parcours (semi-stand), pendant (s) :";
inline constexpr const char* kAgitationHelp = "0 ou vide = aucune.\nEx. : 10, 30s, 1:00";

struct AgitationDialogState {
    // What the window holds.
    int mode = 0; // the selected entry of "Mode :"
    std::string init_text;
    std::string dur_text;
    std::string every_text;
    std::string mid_text;
    // What the window shows, recomputed by agitation_dialog_update.
    unsigned enabled_params = 0;  // the entries of the seconds the chosen mode uses
    bool entries_enabled = false; // any of them
    std::string summary;          // "Résumé : " + the summary of the plan as entered
};

// The four entries, in the window's order: label, the second of the plan
// each one sets, and its text in the state.
struct AgitationEntry {
    const char* label;
    AgitationParam param;
    std::string AgitationDialogState::*text;
};
inline constexpr AgitationEntry kAgitationEntries[4] = {
    {kAgitationInitLabel, ParamInit, &AgitationDialogState::init_text},
    {kAgitationDurLabel, ParamDur, &AgitationDialogState::dur_text},
    {kAgitationEveryLabel, ParamEvery, &AgitationDialogState::every_text},
    {kAgitationMidLabel, ParamMid, &AgitationDialogState::mid_text},
};

// The state of a dialog opened on a plan, already updated.
AgitationDialogState open_agitation_dialog(const AgitationPlan& plan);
// Run when the mode is chosen and at every change of an entry's text.
void agitation_dialog_update(AgitationDialogState& state);

// One entry in seconds: empty or "0" is 0; otherwise a duration whose bare
// number counts as seconds ("10", "30s", "1:00"). -1 when unreadable.
int read_agitation_entry(std::string_view text);

struct AgitationReading {
    AgitationPlan plan; // unreadable entries taken as 0
    bool readable = true;
};
AgitationReading read_agitation_dialog(const AgitationDialogState& state);

// The refusal for a plan, or "" when it is valid. Only scheduled plans can
// be refused; the first failing rule is reported.
std::string validate_agitation(const AgitationPlan& plan);

// "OK": the edited plan, or nothing after a warning (the dialog stays open
// with the values as they were entered).
std::optional<AgitationPlan> agitation_dialog_ok(const AgitationDialogState& state,
                                                 Dialogs& dialogs);

} // namespace tempiro
