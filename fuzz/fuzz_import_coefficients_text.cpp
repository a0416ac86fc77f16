// Imports arbitrary text as a coefficient file into a real database: no
// crash, no transaction left open, only values within their ranges stored,
// and the file written back from the database reads back to the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <glib.h>
#include <glib/gstdio.h>
#include <string>

#include "base/text_file.h"
#include "csv/coefficient_files.h"
#include "storage/db.h"
#include "storage/schema.h"

namespace {

struct Fixture {
    std::string folder, db_path, out;
    tempiro::Db db;
    Fixture() {
        // Memory-backed when there is one: every written file is synced.
        char shm[] = "/dev/shm/tempiro-fuzz-XXXXXX";
        char tmp[] = "/tmp/tempiro-fuzz-XXXXXX";
        const char* made = g_mkdtemp(shm);
        folder = made ? made : g_mkdtemp(tmp);
        db_path = folder + "/fuzz.db";
        out = folder + "/Coefficients.csv";
        if (!tempiro::open_database(db, db_path).ok) std::abort();
        // Durability plays no part here; speed does.
        db.execute("PRAGMA synchronous = OFF");
        db.execute("PRAGMA journal_mode = MEMORY");
    }
    ~Fixture() {
        db.close();
        g_remove(out.c_str());
        g_remove(db_path.c_str());
        g_rmdir(folder.c_str());
    }
};

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture f;
    tempiro::Db& db = f.db;
    db.execute("DELETE FROM developers");
    // The importers are handed decoded text, always valid UTF-8.
    const std::string text =
        tempiro::decode_text(std::string_view(reinterpret_cast<const char*>(data), size));

    tempiro::ImportTally tally;
    tempiro::import_coefficients_text(db, text, true, tally);
    check(!db.in_transaction());
    check(tally.FilesFailed <= 1 && tally.CoeffKept == 0);
    check(db.query_int("SELECT COUNT(*) FROM developers WHERE temp_coeff_pct NOT BETWEEN 0 AND 20 "
                       "OR rotary_reduction NOT BETWEEN 0.3 AND 1.5 OR push_factor NOT BETWEEN 1 "
                       "AND 3 OR pull_factor NOT BETWEEN 0.3 AND 1.2 OR dilution_exponent NOT "
                       "BETWEEN 0 AND 2.5 OR coeff_user <> 0 OR auto_corr NOT IN (0, 1)") == 0);

    // Written, read back and written again: the same bytes.
    auto lines = tempiro::write_coefficients_file(db, f.out);
    check(lines.has_value());
    check(*lines == db.query_int("SELECT COUNT(*) FROM developers"));
    const std::string first = tempiro::read_text_file(f.out);
    tempiro::ImportTally again;
    tempiro::import_coefficients_text(db, first, true, again);
    check(again.FilesFailed == 0 && again.Errors.empty());
    check(tempiro::write_coefficients_file(db, f.out).has_value());
    check(tempiro::read_text_file(f.out) == first);
    return 0;
}
