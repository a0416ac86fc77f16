#pragma once
// Database files as older versions of the program left them, for the
// upgrade tests and the upgrade benchmark. Header only: the benchmarks
// include it without the test support library.
#include <cstdio>
#include <string>

#include "storage/db.h"

namespace tempiro::test {

// A file from before step kinds and sequence links (PRAGMA user_version 0):
// steps without `kind`, developments without `sequence_id` and the later
// columns, no developers, films or dev-time lines. Two sequences: "Court" (a
// wash only) and "Fix simple" (stop, fixer, rinse). Scenario 1 ends with the
// "Fix simple" steps after a pre-wash and two developers; scenario 2 is made
// of exactly those three steps; scenario 3 has another fixer time. Then
// `more` scenarios like scenario 1, named "Scénario n", for the figures.
[[nodiscard]] inline bool write_pre_sequence_file(const std::string& path, int more = 0) {
    std::remove(path.c_str());
    Db raw;
    if (FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
    if (!raw.open_raw(path)) return false;
    bool ok = raw.execute("BEGIN");
    ok = ok && raw.execute("CREATE TABLE developments (id INTEGER PRIMARY KEY AUTOINCREMENT, name "
                           "TEXT NOT NULL UNIQUE, sort_order INTEGER NOT NULL DEFAULT 0)");
    ok = ok &&
         raw.execute("CREATE TABLE steps (id INTEGER PRIMARY KEY AUTOINCREMENT, development_id "
                     "INTEGER NOT NULL REFERENCES developments(id) ON DELETE CASCADE, position "
                     "INTEGER NOT NULL DEFAULT 0, label TEXT NOT NULL, duration_sec INTEGER NOT "
                     "NULL CHECK (duration_sec > 0), agit_mode INTEGER NOT NULL DEFAULT 0, "
                     "agit_init_sec INTEGER NOT NULL DEFAULT 0, agit_every_sec INTEGER NOT NULL "
                     "DEFAULT 0, agit_dur_sec INTEGER NOT NULL DEFAULT 0, agit_mid_sec INTEGER NOT "
                     "NULL DEFAULT 0)");
    ok = ok && raw.execute("CREATE TABLE sequences (id INTEGER PRIMARY KEY AUTOINCREMENT, name "
                           "TEXT NOT NULL UNIQUE, sort_order INTEGER NOT NULL DEFAULT 0)");
    ok = ok &&
         raw.execute("CREATE TABLE sequence_steps (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                     "sequence_id INTEGER NOT NULL REFERENCES sequences(id) ON DELETE CASCADE, "
                     "position INTEGER NOT NULL DEFAULT 0, label TEXT NOT NULL, duration_sec "
                     "INTEGER NOT NULL CHECK (duration_sec > 0), agit_mode INTEGER NOT NULL "
                     "DEFAULT 0, agit_init_sec INTEGER NOT NULL DEFAULT 0, agit_every_sec INTEGER "
                     "NOT NULL DEFAULT 0, agit_dur_sec INTEGER NOT NULL DEFAULT 0, agit_mid_sec "
                     "INTEGER NOT NULL DEFAULT 0)");
    ok = ok && raw.execute("INSERT INTO sequences (id, name, sort_order) VALUES (1, 'Court', 1), "
                           "(2, 'Fix simple', 2)");
    // Mode 2 steps get the usual minute plan.
    Stmt seq_step(raw, "INSERT INTO sequence_steps (sequence_id, position, label, duration_sec, "
                       "agit_mode, agit_init_sec, agit_every_sec, agit_dur_sec) VALUES (?1, ?2, "
                       "?3, ?4, ?5, 60 * (?5 = 2), 60 * (?5 = 2), 10 * (?5 = 2))");
    auto add_seq_step = [&](int seq, int pos, const char* label, int dur, int mode) {
        seq_step.reset();
        seq_step.bind_all({seq, pos, label, dur, mode});
        ok = ok && seq_step.run();
    };
    // "Court" is only the wash: it would match too, but comes first only if
    // sort order says so; "Fix simple" is the three-step tail.
    add_seq_step(1, 1, "Lavage", 900, 0);
    add_seq_step(2, 1, "Bain d'arrêt", 30, 1);
    add_seq_step(2, 2, "Fixateur", 300, 2);
    add_seq_step(2, 3, "Rinçage", 600, 0);

    Stmt dev(raw, "INSERT INTO developments (id, name, sort_order) VALUES (?, ?, ?)");
    Stmt step(raw, "INSERT INTO steps (development_id, position, label, duration_sec, agit_mode, "
                   "agit_init_sec, agit_every_sec, agit_dur_sec) VALUES (?1, ?2, ?3, ?4, ?5, "
                   "60 * (?5 = 2), 60 * (?5 = 2), 10 * (?5 = 2))");
    auto add_dev = [&](int id, const std::string& name) {
        dev.reset();
        dev.bind_all({id, name, id});
        ok = ok && dev.run();
    };
    auto add_step = [&](int dev_id, int pos, const char* label, int dur, int mode) {
        step.reset();
        step.bind_all({dev_id, pos, label, dur, mode});
        ok = ok && step.run();
    };
    auto with_tail = [&](int id, const std::string& name) {
        add_dev(id, name);
        add_step(id, 1, "Prémouillage", 60, 0);
        add_step(id, 2, "Révélateur HC-110", 420, 2);
        add_step(id, 3, "Révélateur bis", 60, 2);
        add_step(id, 4, "Bain d'arrêt", 30, 1);
        add_step(id, 5, "Fixateur", 300, 2);
        add_step(id, 6, "Rinçage", 600, 0);
    };
    with_tail(1, "Avec suite");
    add_dev(2, "Seulement la suite");
    add_step(2, 1, "Bain d'arrêt", 30, 1);
    add_step(2, 2, "Fixateur", 300, 2);
    add_step(2, 3, "Rinçage", 600, 0);
    add_dev(3, "Autre fixateur");
    add_step(3, 1, "Révélateur", 400, 2);
    add_step(3, 2, "Bain d'arrêt", 30, 1);
    add_step(3, 3, "Fixateur", 240, 2);
    add_step(3, 4, "Rinçage", 600, 0);
    for (int i = 0; i < more; ++i)
        with_tail(4 + i, "Scénario " + std::to_string(4 + i));
    return ok && raw.execute("COMMIT");
}

// A file of the earlier versions whose developers table was made with the
// coefficient columns, and that time's coefficient set as their defaults
// (8.8 / 0.85 / 1.25 / 0.85 / 0.5); PRAGMA user_version 0. Eight developers
// named after the coefficient they differ in ("earlier" has that set,
// "within" is less than 0.001 away from it, "current" has today's), a ninth
// deleted (the id counter is at 9), one film and a published line for each
// of "earlier" and "current".
[[nodiscard]] inline bool write_earlier_coefficients_file(const std::string& path) {
    std::remove(path.c_str());
    Db raw;
    if (FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
    if (!raw.open_raw(path)) return false;
    bool ok = raw.execute("BEGIN") &&
              raw.execute("CREATE TABLE developers (id INTEGER PRIMARY KEY AUTOINCREMENT, name "
                          "TEXT NOT NULL UNIQUE COLLATE NOCASE, temp_coeff_pct REAL NOT NULL "
                          "DEFAULT 8.8, rotary_reduction REAL NOT NULL DEFAULT 0.85, push_factor "
                          "REAL NOT NULL DEFAULT 1.25, pull_factor REAL NOT NULL DEFAULT 0.85, "
                          "dilution_exponent REAL NOT NULL DEFAULT 0.5)");
    struct Row {
        const char* name;
        double t, r, pu, pl, d;
    };
    const Row rows[] = {
        {"earlier", 8.8, 0.85, 1.25, 0.85, 0.5},
        {"within", 8.8005, 0.8505, 1.2495, 0.8495, 0.5009},
        {"temp", 7.0, 0.85, 1.25, 0.85, 0.5},
        {"rotary", 8.8, 0.80, 1.25, 0.85, 0.5},
        {"push", 8.8, 0.85, 1.23, 0.85, 0.5},
        {"pull", 8.8, 0.85, 1.25, 0.80, 0.5},
        {"dilution", 8.8, 0.85, 1.25, 0.85, 0.76},
        {"current", 7.0, 0.85, 1.23, 0.80, 0.76},
        {"gone", 8.8, 0.85, 1.25, 0.85, 0.5},
    };
    for (const auto& r : rows)
        ok = ok && raw.execute("INSERT INTO developers (name, temp_coeff_pct, rotary_reduction, "
                               "push_factor, pull_factor, dilution_exponent) VALUES (?, ?, ?, ?, "
                               "?, ?)",
                               {r.name, r.t, r.r, r.pu, r.pl, r.d});
    ok = ok && raw.execute("DELETE FROM developers WHERE name = 'gone'");
    ok = ok && raw.execute("CREATE TABLE films (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT "
                           "NOT NULL UNIQUE COLLATE NOCASE)");
    ok = ok && raw.execute(
                   "CREATE TABLE dev_times (id INTEGER PRIMARY KEY AUTOINCREMENT, film_id INTEGER "
                   "NOT NULL REFERENCES films(id) ON DELETE CASCADE, developer_id INTEGER NOT "
                   "NULL REFERENCES developers(id) ON DELETE CASCADE, dilution TEXT NOT NULL "
                   "DEFAULT '', iso TEXT NOT NULL DEFAULT '', temperature_c REAL NOT NULL, "
                   "duration_sec INTEGER NOT NULL CHECK (duration_sec > 0), UNIQUE (film_id, "
                   "developer_id, dilution, iso, temperature_c))");
    ok = ok && raw.execute("INSERT INTO films (name) VALUES ('HP5 Plus')");
    ok = ok && raw.execute("INSERT INTO dev_times (film_id, developer_id, dilution, iso, "
                           "temperature_c, duration_sec) SELECT 1, id, '1+9', '400', 20, 360 FROM "
                           "developers WHERE name IN ('earlier', 'current')");
    return ok && raw.execute("COMMIT");
}

} // namespace tempiro::test
