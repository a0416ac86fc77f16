// Imports arbitrary bytes as a times file into a real database: no crash,
// counts that add up, and the same file twice finds every line unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <glib.h>
#include <glib/gstdio.h>
#include <string>

#include "csv/times_import.h"
#include "storage/db.h"
#include "storage/schema.h"

namespace {

struct Fixture {
    std::string folder, db_path, csv;
    tempiro::Db db;
    Fixture() {
        char tmpl[] = "/tmp/tempiro-fuzz-XXXXXX";
        folder = g_mkdtemp(tmpl);
        db_path = folder + "/fuzz.db";
        csv = folder + "/times.csv";
        if (!tempiro::open_database(db, db_path).ok) std::abort();
        // Durability plays no part here; speed does.
        db.execute("PRAGMA synchronous = OFF");
        db.execute("PRAGMA journal_mode = MEMORY");
    }
    ~Fixture() {
        db.close();
        g_remove(csv.c_str());
        g_remove(db_path.c_str());
        g_rmdir(folder.c_str());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture f;
    if (!g_file_set_contents(f.csv.c_str(), reinterpret_cast<const char*>(data),
                             static_cast<gssize>(size), nullptr))
        return 0;
    f.db.execute("DELETE FROM dev_times");
    f.db.execute("DELETE FROM films");
    f.db.execute("DELETE FROM developers");
    tempiro::TimesImportCounts first, second;
    const bool ok = tempiro::import_times_file(f.db, f.csv, "Défaut", first);
    if (f.db.in_transaction()) std::abort();
    if (!ok) {
        if (f.db.query_int("SELECT COUNT(*) FROM dev_times") != 0) std::abort();
        return 0;
    }
    if (first.imported != first.added + first.updated + first.unchanged) std::abort();
    const std::int64_t rows = f.db.query_int("SELECT COUNT(*) FROM dev_times");
    if (rows != first.added) std::abort();
    if (!tempiro::import_times_file(f.db, f.csv, "Défaut", second)) std::abort();
    // A line of the file that makes a key the user's keeps that line from a
    // later line of the same key: stored or kept, the sum holds.
    if (second.added != 0 || second.imported + second.kept != first.imported + first.kept ||
        second.ignored != first.ignored || second.zero_time != first.zero_time)
        std::abort();
    return 0;
}
