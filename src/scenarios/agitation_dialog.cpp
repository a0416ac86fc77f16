/*
 * Turns an agitation plan into editable texts and back into a plan. Opening fills the texts and
 * runs the update, which derives the enabled entries and the summary from a fresh reading of the
 * state. OK reads the same state once more, then applies the validation rules. Both paths share
 * read_agitation_dialog, so the summary and the returned plan are built alike; an unreadable entry
 * is merely counted as 0 in the summary, while OK refuses it.
 */
#include "scenarios/agitation_dialog.h"

#include <climits>

#include "base/values.h"
#include "seams/dialogs.h"
#include "timer/agitation.h"

namespace tempiro {

namespace {

// The entries of "Mode :" are in the order of kModes; a choice with nothing
// selected reads as "Aucune".
AgitationMode chosen_mode(int entry) {
    // The negative test comes first because a negative entry cast to size_t would become a huge
    // number.
    if (entry < 0 || static_cast<std::size_t>(entry) >= kModeCount) return kModes[0].mode;
    return kModes[entry].mode;
}

} // namespace

AgitationDialogState open_agitation_dialog(const AgitationPlan& plan) {
    AgitationDialogState st;
    st.mode = mode_index(plan.Mode);
    st.init_text = std::to_string(plan.InitSec);
    st.dur_text = std::to_string(plan.DurSec);
    st.every_text = std::to_string(plan.EverySec);
    st.mid_text = std::to_string(plan.MidSec);
    agitation_dialog_update(st);
    return st;
}

void agitation_dialog_update(AgitationDialogState& st) {
    st.enabled_params = mode_info(chosen_mode(st.mode)).params;
    st.entries_enabled = st.enabled_params != 0;
    st.summary = "Résumé : " + agitation_summary(read_agitation_dialog(st).plan);
}

int read_agitation_entry(std::string_view text) {
    const std::string t = trim(text);
    if (t.empty() || t == "0") return 0;
    // The range is tested on the 64-bit value, before the cast to int. Unreadable and too long
    // both come back as -1.
    std::int64_t seconds = parse_duration(t, 1);
    // No agitation phase outlasts the longest step.
    if (seconds < 0 || seconds > kLongestStepSec) return -1;
    return static_cast<int>(seconds);
}

AgitationReading read_agitation_dialog(const AgitationDialogState& st) {
    AgitationReading r;
    int values[4] = {0, 0, 0, 0};
    // This order is the one handed to AgitationPlan::make below, with the period before the
    // duration, whereas the window shows the duration first. Swapping them would turn 10 s every
    // 60 s into 60 s every 10 s.
    const std::string* texts[4] = {&st.init_text, &st.every_text, &st.dur_text, &st.mid_text};
    for (int i = 0; i < 4; ++i) {
        int v = read_agitation_entry(*texts[i]);
        if (v < 0) {
            r.readable = false;
            v = 0;
        }
        values[i] = v;
    }
    r.plan = AgitationPlan::make(chosen_mode(st.mode), values[0], values[1], values[2], values[3]);
    return r;
}

std::string validate_agitation(const AgitationPlan& given) {
    // A mode without seconds is always valid; the others need a phase.
    if (mode_info(given.Mode).params == 0) return {};
    const AgitationPlan p = used_seconds(given);
    if (p.InitSec == 0 && p.EverySec == 0 && p.DurSec == 0 && p.MidSec == 0)
        return "Indiquez au moins une phase d'agitation (au début, régulière ou à mi-parcours).";
    if (!uses(p.Mode, ParamEvery) || !uses(p.Mode, ParamDur)) return {};
    if ((p.EverySec > 0 && p.DurSec == 0) || (p.EverySec == 0 && p.DurSec > 0))
        return "Pour une agitation régulière, indiquez à la fois la durée et la période.";
    // Equal values are refused too: 60 s every 60 s leaves no pause, while 10 s every 60 s passes.
    if (p.EverySec > 0 && p.DurSec >= p.EverySec)
        return "La durée de chaque agitation doit être inférieure à la période.";
    return {};
}

std::optional<AgitationPlan> agitation_dialog_ok(const AgitationDialogState& st, Dialogs& dialogs) {
    AgitationReading r = read_agitation_dialog(st);
    // Tested before the rules, since an unreadable text already stands as 0 in the plan and could
    // pass for a phase left out on purpose.
    if (!r.readable) {
        warn(dialogs, "Agitation", "Une durée n'est pas lisible (ex. 10, 30s, 1:00).");
        return std::nullopt;
    }
    std::string refusal = validate_agitation(r.plan);
    if (!refusal.empty()) {
        warn(dialogs, "Agitation", refusal);
        return std::nullopt;
    }
    return r.plan;
}

} // namespace tempiro
