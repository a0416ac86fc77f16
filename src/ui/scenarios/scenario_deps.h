#pragma once
// The scenario behaviour's dependencies taken from the run's context.
#include "app/context.h"
#include "knowledge/times_import.h"
#include "scenarios/scenario_deps.h"
#include "storage/backups.h"

namespace tempiro {

inline ScenarioDeps scenario_deps(AppContext& ctx) {
    return ScenarioDeps{ctx.db, ctx.dialogs, ctx.windows,
                        [&ctx](std::string_view reason) { return automatic_backup(ctx, reason); },
                        [&ctx] { return import_times_csv_dialog(ctx) == 1; }};
}

} // namespace tempiro
