#pragma once
// The published lines of a folder of time files, read by the program's own
// importer into a scratch database, so that the coefficient tool and the
// model bench see exactly what a first start would store.
#include <glib.h>
#include <glib/gstdio.h>
#include <string>
#include <vector>

#include "base/glib_handles.h"
#include "csv/csv_folder.h"
#include "csv/file_types.h"
#include "csv/import_tally.h"
#include "csv/typed_file_import.h"
#include "knowledge/dev_time_store.h"
#include "storage/db.h"
#include "storage/schema.h"

namespace tempiro {

// With `sources`, the source of each line in the same order.
inline std::vector<DevTimeLine> read_starter_lines(const std::string& folder,
                                                   std::vector<LineSource>* sources = nullptr) {
    std::vector<DevTimeLine> lines;
    const std::string dir = take_gstr(g_dir_make_tmp("tempiro-lines-XXXXXX", nullptr));
    if (dir.empty()) return lines;
    const std::string path = dir + "/lines.db";
    {
        Db db;
        if (open_database(db, path).ok) {
            ImportTally tally;
            for (const auto& name : list_csv_files(folder)) {
                const std::string file = folder + "/" + name;
                if (peek_file_type(file) == FileTimes) import_typed_file(db, file, false, tally);
            }
            std::vector<LineSource> read;
            lines = list_lines(db, "", read);
            if (sources) *sources = std::move(read);
        }
    }
    for (const char* suffix : {"", "-journal", ".lock"})
        g_remove((path + suffix).c_str());
    g_rmdir(dir.c_str());
    return lines;
}

} // namespace tempiro
