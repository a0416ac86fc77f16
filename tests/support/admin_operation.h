#pragma once
// The administration's operations on a test's run, built as the window
// builds them.
#include <utility>

#include "admin/admin_actions.h"
#include "app/context.h"
#include "csv/resources_import.h"

namespace tempiro::test {

inline AdminOperation admin_operation_of(AppContext& ctx, StatusLine status = {}) {
    return admin_operation(ctx.db, ctx.dialogs, ctx.clock, ctx.paths.database, ctx.paths.home,
                           std::move(status));
}

inline CsvLocation csv_location_of(const AppContext& ctx) {
    return {ctx.args.csv, ctx.paths.resources};
}

} // namespace tempiro::test
