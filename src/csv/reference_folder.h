#pragma once
// The reference data (development times, coefficients, sequences) moved in
// and out as a folder of typed CSV files: "Revelateurs.csv",
// "Coefficients.csv" and "Suites.csv" written into a new dated folder, and
// any such folder merged back by name.
#include <string>

#include "csv/admin_operation.h"
#include "csv/import_tally.h"

namespace tempiro {

class Db;

// "Exporter dév. + suites..." of the administration window.
void export_dev_and_sequences(const AdminOperation& op);

// The folder's CSV files imported as the resources import does, in three
// passes, without fingerprints. False when the folder cannot be listed.
bool import_typed_folder(Db& db, const std::string& folder, bool keep, ImportTally& tally);

// "Importer dév. + suites...". True when the caller's table view should be
// refreshed.
bool import_dev_and_sequences(const AdminOperation& op);

} // namespace tempiro
