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

} // namespace tempiro::test
