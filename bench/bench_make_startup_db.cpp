// Writes the database of the start-up figure: 20 000 dev-time lines and 200
// scenarios, with the disclaimer already acknowledged.
#include <cstdio>
#include <string>

#include "storage/db.h"
#include "storage/schema.h"
#include "storage/settings.h"

using namespace tempiro;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_make_startup_db FILE\n");
        return 2;
    }
    // Clears what an earlier run left, so the database is built from nothing. The result is
    // ignored because the file may well not exist.
    std::remove(argv[1]);
    Db db;
    if (!open_database(db, argv[1]).ok) return 1;
    // All inserts share one transaction, which avoids a commit for each of the 20 000 lines. The
    // exit code depends on the commit at the end.
    Transaction t(db);
    Stmt dev(db, "INSERT INTO developers (name) VALUES (?)");
    Stmt film(db, "INSERT INTO films (name) VALUES (?)");
    // The dev_times loop below uses 1 to 40 as developer ids and 1 to 100 as film ids, so the
    // counts of these two loops must match it.
    for (int i = 1; i <= 40; ++i) {
        dev.reset();
        dev.bind(0, "Révélateur " + std::to_string(i));
        dev.run();
    }
    for (int i = 1; i <= 100; ++i) {
        film.reset();
        film.bind(0, "Film " + std::to_string(i));
        film.run();
    }
    Stmt line(db, "INSERT INTO dev_times (film_id, developer_id, dilution, iso, temperature_c, "
                  "duration_sec) VALUES (?, ?, ?, ?, ?, ?)");
    int n = 0;
    // 40 x 100 x 5 is exactly 20 000, so the checks on n come into play only if one of the ranges
    // grows.
    for (int d = 1; d <= 40 && n < 20000; ++d)
        for (int f = 1; f <= 100 && n < 20000; ++f)
            for (int k = 0; k < 5 && n < 20000; ++k, ++n) {
                line.reset();
                // For k = 2 and f = 7 this gives dilution "1+29", ISO 400 and 427 s. Dilution and
                // ISO change with k, so the five lines of a pair differ.
                line.bind_all({f, d, "1+" + std::to_string(k * 10 + 9), std::to_string(100 << k),
                               20.0, 300 + k * 60 + f});
                line.run();
            }
    Stmt scen(db, "INSERT INTO developments (name, sort_order, dev_time_id) VALUES (?, ?, ?)");
    Stmt step(db, "INSERT INTO steps (development_id, position, label, duration_sec, agit_mode, "
                  "agit_init_sec, agit_every_sec, agit_dur_sec, kind) VALUES (?, ?, ?, ?, 2, 60, "
                  "60, 10, ?)");
    for (int i = 1; i <= 199; ++i) {
        scen.reset();
        // The sort order starts at 2, leaving 1 free. The highest line id used is 199 x 50 = 9950,
        // well inside the 20 000 lines.
        scen.bind_all({"Scénario " + std::to_string(i), i + 1, i * 50});
        scen.run();
        // The id must be read before the steps go in, because each further insert replaces it.
        std::int64_t id = db.last_insert_id();
        const char* labels[] = {"Révélateur", "Bain d'arrêt", "Fixateur", "Lavage"};
        for (int p = 0; p < 4; ++p) {
            step.reset();
            // Positions count from 1, and the four steps last 300, 360, 420 and 480 s.
            step.bind_all({id, p + 1, labels[p], 60 * (p + 5), p == 0 ? 2 : 0});
            step.run();
        }
    }
    write_setting(db, settings::disclaimer_ack, true);
    return t.commit() ? 0 : 1;
}
