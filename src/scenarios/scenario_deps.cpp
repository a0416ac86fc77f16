/*
 * Gathers the services by reference and the two paths by value, so the database, dialogs, windows
 * and clock must outlive a ScenarioDeps.
 */
#include "scenarios/scenario_deps.h"

#include "csv/csv_writer.h"
#include "csv/times_import.h"
#include "seams/clock.h"
#include "seams/services.h"
#include "storage/backups.h"

namespace tempiro {

ScenarioDeps::ScenarioDeps(const Services& sv, const Places& places)
    : db(sv.db), dialogs(sv.dialogs), windows(sv.windows), clock(sv.clock),
      database(places.database), home(places.home) {}

std::string ScenarioDeps::backup_before(std::string_view reason) const {
    return automatic_backup(db, database, clock.wall(), reason);
}

// Only a result of exactly 1 counts as an import.
bool ScenarioDeps::import_times_file() const {
    return import_times_csv_dialog(db, dialogs, dialog_start_folder(database, home)) == 1;
}

} // namespace tempiro
