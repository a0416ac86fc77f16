// Imports arbitrary text as a sequence file into a real database: no crash,
// no transaction left open, only sound steps stored, and the file written
// back from the database imports again with every sequence unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <glib.h>
#include <glib/gstdio.h>
#include <string>

#include "base/text_file.h"
#include "csv/sequence_files.h"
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
        out = folder + "/Suites.csv";
        if (!tempiro::open_database(db, db_path).ok) std::abort();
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
    db.execute("DELETE FROM sequences");
    const std::string text =
        tempiro::decode_text(std::string_view(reinterpret_cast<const char*>(data), size));

    tempiro::ImportTally tally;
    tempiro::import_sequences_text(db, text, true, tally);
    check(!db.in_transaction());
    check(tally.FilesFailed <= 1 && tally.SeqUpdated == 0 && tally.SeqKept == 0);
    const std::int64_t sequences = db.query_int("SELECT COUNT(*) FROM sequences");
    check(tally.SeqAdded == sequences);
    // Every sequence has steps; plans are whole: seconds only when scheduled,
    // and a scheduled plan always agitates.
    check(db.query_int("SELECT COUNT(*) FROM sequences s WHERE NOT EXISTS (SELECT 1 FROM "
                       "sequence_steps t WHERE t.sequence_id = s.id)") == 0);
    check(db.query_int("SELECT COUNT(*) FROM sequence_steps WHERE duration_sec < 1 OR label = '' "
                       "OR agit_mode NOT IN (0, 1, 2) OR agit_init_sec < 0 OR agit_every_sec < 0 "
                       "OR agit_dur_sec < 0 OR agit_mid_sec < 0 OR (agit_mode <> 2 AND "
                       "agit_init_sec + agit_every_sec + agit_dur_sec + agit_mid_sec <> 0) OR "
                       "(agit_mode = 2 AND agit_init_sec = 0 AND agit_mid_sec = 0 AND "
                       "(agit_every_sec = 0 OR agit_dur_sec = 0))") == 0);

    auto lines = tempiro::write_sequences_file(db, f.out);
    check(lines.has_value());
    check(*lines == db.query_int("SELECT COUNT(*) FROM sequence_steps"));
    tempiro::ImportTally again;
    tempiro::import_sequences_text(db, tempiro::read_text_file(f.out), true, again);
    check(again.SeqUnchanged == sequences && again.SeqAdded == 0 && again.SeqUpdated == 0 &&
          again.FilesFailed == 0 && again.Errors.empty());
    return 0;
}
