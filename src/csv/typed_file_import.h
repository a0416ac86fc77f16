#pragma once
// One CSV file of reference data imported by its type, for the resources
// import, the re-import and the folder import alike.
#include <string>

#include "csv/file_types.h"
#include "csv/import_tally.h"

namespace tempiro {

class Db;

// Reads the file, recognises its type and imports it with the importer of
// that type, counting and reporting in the tally (keep: leave what the user
// changed). The type found (FileUnrecognised when the file failed before).
FileType import_typed_file(Db& db, const std::string& path, bool keep, ImportTally& tally);

} // namespace tempiro
