#pragma once
// What the behaviour below app/ works with, taken from the run's context.
#include "app/context.h"
#include "csv/csv_writer.h"
#include "csv/times_import.h"
#include "scenarios/scenario_deps.h"
#include "seams/clock.h"
#include "storage/backups.h"

namespace tempiro {

inline ScenarioDeps scenario_deps(AppContext& ctx) {
    return ScenarioDeps{
        ctx.db, ctx.dialogs, ctx.windows,
        [&ctx](std::string_view reason) {
            return automatic_backup(ctx.db, ctx.paths.database, ctx.clock.wall(), reason);
        },
        [&ctx] {
            return import_times_csv_dialog(
                       ctx.db, ctx.dialogs,
                       dialog_start_folder(ctx.paths.database, ctx.paths.home)) == 1;
        }};
}

} // namespace tempiro
