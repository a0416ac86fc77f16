// Weak stand-ins for three functions whose sources are written on other
// branches, so that this branch links and its tests run on their own. A real
// definition replaces its stand-in as soon as its object file is linked in.
// Remove this file once agitation.cpp and engine.cpp are in the tree.
#include <string>

#include "app/context.h"
#include "storage/settings.h"
#include "timer/agitation.h"
#include "timer/engine.h"

namespace tempiro {

// Placeholder text only: tests compare with whatever agitation_summary gives.
__attribute__((weak)) std::string agitation_summary(const AgitationPlan& plan) {
    return plan.Mode == 1 ? "Continue" : "résumé de l'agitation";
}

__attribute__((weak)) std::string seconds_text(int seconds) {
    return std::to_string(seconds) + " s";
}

// The part of a scenario selection the chooser tests look at: position, id,
// title, every step loaded ready, the remembered id.
__attribute__((weak)) bool select_scenario(AppContext& ctx, int position) {
    TimerEngine& t = ctx.timer;
    if (t.scenarios.empty()) return false;
    if (position < 0) position = 0;
    if (position >= static_cast<int>(t.scenarios.size()))
        position = static_cast<int>(t.scenarios.size()) - 1;
    t.scenario_pos = position;
    t.scenario_id = t.scenarios[static_cast<size_t>(position)].first;
    t.title = t.scenarios[static_cast<size_t>(position)].second;
    read_scenario(ctx.db, t.scenario_id, t.scenario);
    t.steps.clear();
    for (const StepDef& d : read_scenario_steps(ctx.db, t.scenario_id)) {
        RunStep r;
        r.Label = d.Label;
        r.DurationSec = r.RemainingSec = r.NominalSec = d.DurationSec;
        r.Agit = d.Agit;
        r.Kind = d.Kind;
        t.steps.push_back(r);
    }
    t.selected = 0;
    t.running = -1;
    write_setting(ctx.db, "selected_development_id", std::to_string(t.scenario_id));
    return true;
}

} // namespace tempiro
