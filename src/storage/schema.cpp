#include "storage/schema.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <initializer_list>
#include <iterator>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

#include "base/file_descriptor.h"
#include "base/path_names.h"
#include "base/process_identity.h"
#include "base/wall_time.h"
#include "storage/backups.h"
#include "storage/db.h"
#include "storage/sample_data.h"
#include "storage/scenario_reads.h"

namespace tempiro {

namespace {

// The tables of kTables, in its order (a test holds the two together).
const char* const kCreateTables[] = {
    "CREATE TABLE IF NOT EXISTS developers ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT NOT NULL UNIQUE COLLATE NOCASE)",

    "CREATE TABLE IF NOT EXISTS films ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT NOT NULL UNIQUE COLLATE NOCASE)",

    "CREATE TABLE IF NOT EXISTS dev_times ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "film_id INTEGER NOT NULL REFERENCES films(id) ON DELETE CASCADE, "
    "developer_id INTEGER NOT NULL REFERENCES developers(id) ON DELETE CASCADE, "
    "dilution TEXT NOT NULL DEFAULT '', "
    "iso TEXT NOT NULL DEFAULT '', "
    "temperature_c REAL NOT NULL, "
    "duration_sec INTEGER NOT NULL CHECK (duration_sec > 0), "
    "UNIQUE (film_id, developer_id, dilution, iso, temperature_c))",

    "CREATE TABLE IF NOT EXISTS sequences ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT NOT NULL UNIQUE, "
    "sort_order INTEGER NOT NULL DEFAULT 0, "
    "user_modified INTEGER NOT NULL DEFAULT 0)",

    "CREATE TABLE IF NOT EXISTS sequence_steps ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "sequence_id INTEGER NOT NULL REFERENCES sequences(id) ON DELETE CASCADE, "
    "position INTEGER NOT NULL DEFAULT 0, "
    "label TEXT NOT NULL, "
    "duration_sec INTEGER NOT NULL CHECK (duration_sec > 0), "
    "agit_mode INTEGER NOT NULL DEFAULT 0, "
    "agit_init_sec INTEGER NOT NULL DEFAULT 0, "
    "agit_every_sec INTEGER NOT NULL DEFAULT 0, "
    "agit_dur_sec INTEGER NOT NULL DEFAULT 0, "
    "agit_mid_sec INTEGER NOT NULL DEFAULT 0)",

    "CREATE TABLE IF NOT EXISTS developments ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT NOT NULL UNIQUE, "
    "sort_order INTEGER NOT NULL DEFAULT 0, "
    "dev_time_id INTEGER REFERENCES dev_times(id) ON DELETE SET NULL DEFAULT NULL, "
    "sequence_id INTEGER REFERENCES sequences(id) ON DELETE SET NULL DEFAULT NULL, "
    "active INTEGER NOT NULL DEFAULT 1, "
    "proc_kind INTEGER NOT NULL DEFAULT 0, "
    "target_temp REAL NOT NULL DEFAULT 0, "
    "temp_tol REAL NOT NULL DEFAULT 0, "
    "notes TEXT NOT NULL DEFAULT '', "
    "memo_orig_sec INTEGER NOT NULL DEFAULT 0, "
    "memo_last_sec INTEGER NOT NULL DEFAULT 0, "
    "memo_last_temp REAL NOT NULL DEFAULT 0, "
    "memo_last_date INTEGER NOT NULL DEFAULT 0, "
    "memo_films INTEGER NOT NULL DEFAULT 0, "
    "memo_note TEXT NOT NULL DEFAULT '')",

    "CREATE TABLE IF NOT EXISTS steps ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "development_id INTEGER NOT NULL REFERENCES developments(id) ON DELETE CASCADE, "
    "position INTEGER NOT NULL DEFAULT 0, "
    "label TEXT NOT NULL, "
    "duration_sec INTEGER NOT NULL CHECK (duration_sec > 0), "
    "agit_mode INTEGER NOT NULL DEFAULT 0, "
    "agit_init_sec INTEGER NOT NULL DEFAULT 0, "
    "agit_every_sec INTEGER NOT NULL DEFAULT 0, "
    "agit_dur_sec INTEGER NOT NULL DEFAULT 0, "
    "agit_mid_sec INTEGER NOT NULL DEFAULT 0, "
    "kind INTEGER NOT NULL DEFAULT 0)",

    "CREATE TABLE IF NOT EXISTS settings ("
    "setting_key TEXT PRIMARY KEY, "
    "setting_value TEXT)",

    "CREATE TABLE IF NOT EXISTS run_state ("
    "id INTEGER PRIMARY KEY CHECK (id = 1), "
    "development_id INTEGER NOT NULL REFERENCES developments(id) ON DELETE CASCADE, "
    "selected_index INTEGER NOT NULL DEFAULT 0, "
    "running_index INTEGER NOT NULL DEFAULT -1, "
    "end_epoch INTEGER NOT NULL DEFAULT 0, "
    "saved_at INTEGER NOT NULL DEFAULT 0)",

    "CREATE TABLE IF NOT EXISTS run_steps ("
    "position INTEGER PRIMARY KEY, "
    "remaining_sec INTEGER NOT NULL DEFAULT 0, "
    "finished INTEGER NOT NULL DEFAULT 0, "
    "duration_sec INTEGER NOT NULL DEFAULT 0)",

    "CREATE TABLE IF NOT EXISTS run_log ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "finished_at INTEGER NOT NULL, "
    "scenario_id INTEGER, "
    "scenario_name TEXT NOT NULL DEFAULT '', "
    "step_label TEXT NOT NULL DEFAULT '', "
    "chem_kind TEXT NOT NULL DEFAULT 'other', "
    "duration_sec INTEGER NOT NULL DEFAULT 0, "
    "temp_c REAL NOT NULL DEFAULT 0, "
    "developer TEXT NOT NULL DEFAULT '', "
    "film TEXT NOT NULL DEFAULT '', "
    "dilution TEXT NOT NULL DEFAULT '', "
    "corrected INTEGER NOT NULL DEFAULT 0)",

    "CREATE TABLE IF NOT EXISTS csv_imports ("
    "file_name TEXT PRIMARY KEY, "
    "fingerprint TEXT NOT NULL, "
    "imported INTEGER NOT NULL DEFAULT 0, "
    "skipped INTEGER NOT NULL DEFAULT 0, "
    "imported_at INTEGER NOT NULL DEFAULT 0)",
};

// The first step makes the tables of the first versions; the later ones are
// made by the step that brought them (replayed_journals, the bottles').
static_assert(std::size(kCreateTables) + 5 == kTableCount);

bool create_tables(Db& db) {
    for (const char* sql : kCreateTables)
        if (!db.execute(sql)) return false;
    return true;
}

// A column that older files fill from what they held: the statements run
// only as the column is added, so that a file which has it keeps its values.
bool add_column_filled(Db& db, const char* table, const char* column, const char* declaration,
                       std::initializer_list<const char*> fill) {
    if (db.column_exists(table, column)) return true;
    if (!db.add_column_if_missing(table, column, declaration)) return false;
    for (const char* sql : fill)
        if (!db.execute(sql)) return false;
    return true;
}

bool upgrade_developers(Db& db) {
    struct Coefficient {
        const char* column;
        const char* fallback;
    };
    const Coefficient coefficients[] = {{"temp_coeff_pct", "7.000"},
                                        {"rotary_reduction", "0.850"},
                                        {"push_factor", "1.230"},
                                        {"pull_factor", "0.800"},
                                        {"dilution_exponent", "0.760"}};
    for (const auto& c : coefficients)
        if (!db.add_column_if_missing("developers", c.column,
                                      std::string("REAL NOT NULL DEFAULT ") + c.fallback))
            return false;
    if (!db.add_column_if_missing("developers", "auto_corr", "INTEGER NOT NULL DEFAULT 1") ||
        !db.add_column_if_missing("developers", "stock_film_pct", "REAL NOT NULL DEFAULT 0") ||
        !db.add_column_if_missing("developers", "coeff_validated", "INTEGER NOT NULL DEFAULT 0"))
        return false;
    // Compared with the coefficient set of the earlier versions: whatever
    // differs from it was typed by the user.
    return add_column_filled(
        db, "developers", "coeff_user", "INTEGER NOT NULL DEFAULT 0",
        {"UPDATE developers SET coeff_user = 1 WHERE ABS(temp_coeff_pct - 8.8) > 0.001 OR "
         "ABS(rotary_reduction - 0.85) > 0.001 OR ABS(push_factor - 1.25) > 0.001 OR "
         "ABS(pull_factor - 0.85) > 0.001 OR ABS(dilution_exponent - 0.5) > 0.001"});
}

bool upgrade_columns(Db& db) {
    struct Column {
        const char* table;
        const char* column;
        const char* declaration;
    };
    const Column columns[] = {
        {"developments", "dev_time_id", "INTEGER REFERENCES dev_times(id) ON DELETE SET NULL"},
        {"sequences", "user_modified", "INTEGER NOT NULL DEFAULT 0"},
        {"developments", "active", "INTEGER NOT NULL DEFAULT 1"},
        {"developments", "proc_kind", "INTEGER NOT NULL DEFAULT 0"},
        {"developments", "target_temp", "REAL NOT NULL DEFAULT 0"},
        {"developments", "temp_tol", "REAL NOT NULL DEFAULT 0"},
        {"developments", "notes", "TEXT NOT NULL DEFAULT ''"},
        {"developments", "memo_orig_sec", "INTEGER NOT NULL DEFAULT 0"},
        {"developments", "memo_last_sec", "INTEGER NOT NULL DEFAULT 0"},
        {"developments", "memo_last_temp", "REAL NOT NULL DEFAULT 0"},
        {"developments", "memo_last_date", "INTEGER NOT NULL DEFAULT 0"},
        {"developments", "memo_films", "INTEGER NOT NULL DEFAULT 0"},
        {"developments", "memo_note", "TEXT NOT NULL DEFAULT ''"},
        {"run_steps", "duration_sec", "INTEGER NOT NULL DEFAULT 0"},
        {"developments", "sequence_id", "INTEGER REFERENCES sequences(id) ON DELETE SET NULL"},
    };
    for (const auto& c : columns)
        if (!db.add_column_if_missing(c.table, c.column, c.declaration)) return false;
    return true;
}

// Before sequences existed a scenario stored its post-development steps
// itself; when they are exactly an existing sequence's steps, link it.
bool detect_sequence_tails(Db& db) {
    if (db.query_int("SELECT COUNT(*) FROM developments WHERE sequence_id IS NULL") == 0)
        return true;
    struct Sequence {
        std::int64_t id;
        std::vector<StepDef> steps;
    };
    std::vector<Sequence> sequences;
    {
        Stmt s(db, "SELECT id, name FROM sequences ORDER BY sort_order, name");
        while (s.step())
            sequences.push_back({s.int64(0), {}});
        if (s.failed()) return false;
    }
    for (auto& seq : sequences)
        seq.steps = read_sequence_steps(db, seq.id);

    std::vector<std::int64_t> scenarios;
    {
        Stmt s(db, "SELECT id, name FROM developments WHERE sequence_id IS NULL");
        while (s.step())
            scenarios.push_back(s.int64(0));
        if (s.failed()) return false;
    }
    for (std::int64_t scenario : scenarios) {
        auto own = read_scenario_steps(db, scenario);
        const size_t n = own.size();
        for (const auto& seq : sequences) {
            const size_t m = seq.steps.size();
            if (!(m > 0 && m < n)) continue;
            bool match = true;
            for (size_t j = 0; j < m && match; ++j) {
                const StepDef& a = own[n - m + j];
                const StepDef& b = seq.steps[j];
                match = a.Label == b.Label && a.DurationSec == b.DurationSec && a.Agit == b.Agit;
            }
            if (!match) continue;
            if (!db.execute("DELETE FROM steps WHERE id IN (SELECT id FROM steps WHERE "
                            "development_id = ? ORDER BY position DESC, id DESC LIMIT ?)",
                            {scenario, static_cast<std::int64_t>(m)}) ||
                !db.execute("UPDATE developments SET sequence_id = ? WHERE id = ?",
                            {seq.id, scenario}))
                return false;
            break;
        }
    }
    return true;
}

// The column is the "done" mark of files made before the numbered steps;
// here it is added in the same transaction as the changes it stands for.
bool upgrade_steps_kind(Db& db) {
    if (db.column_exists("steps", "kind")) return true;
    return add_column_filled(
               db, "steps", "kind", "INTEGER NOT NULL DEFAULT 0",
               {"UPDATE steps SET kind = 1 WHERE label = 'Prémouillage'",
                "UPDATE steps SET kind = 2 WHERE label LIKE 'Révélateur%' AND position = (SELECT "
                "MIN(s2.position) FROM steps s2 WHERE s2.development_id = steps.development_id "
                "AND s2.label LIKE 'Révélateur%')"}) &&
           detect_sequence_tails(db);
}

// Where each published time comes from, and which lines hold the user's own
// figures (typed, or a published time the user changed): the imports leave
// those alone. Older files get an empty source and no mark on every line.
bool upgrade_dev_times_source(Db& db) {
    return db.add_column_if_missing("dev_times", "source", "TEXT NOT NULL DEFAULT ''") &&
           db.add_column_if_missing("dev_times", "user_modified", "INTEGER NOT NULL DEFAULT 0");
}

// Columns of a session that two instances or a crash cannot spoil, and of
// the wizard's choice of sequences.
bool upgrade_session_columns(Db& db) {
    // Which run saved the running state ("pid boot-id"), so that a second
    // instance leaves it alone.
    if (!db.add_column_if_missing("run_state", "owner", "TEXT NOT NULL DEFAULT ''")) return false;
    // Films since the stock developer was last renewed. An older file counts
    // from the scenario's films, as its notice did.
    if (!add_column_filled(db, "developments", "memo_stock_films", "INTEGER NOT NULL DEFAULT 0",
                           {"UPDATE developments SET memo_stock_films = memo_films"}))
        return false;
    // 1: a process sequence, which starts with a developer of its own (C-41,
    // E-6...) and follows no black-and-white developer.
    return add_column_filled(
        db, "sequences", "proc_kind", "INTEGER NOT NULL DEFAULT 0",
        {"UPDATE sequences SET proc_kind = 1 WHERE id IN (SELECT s.sequence_id FROM "
         "sequence_steps s WHERE s.id = (SELECT f.id FROM sequence_steps f WHERE f.sequence_id = "
         "s.sequence_id ORDER BY f.position, f.id LIMIT 1) AND (s.label LIKE '%vélateur%' OR "
         "s.label LIKE '%velateur%' OR s.label LIKE '%developer%'))"});
}

// How many published lines each shipped coefficient was measured on
// (0: a default), and the rotary factor of the maker's rotary tables.
bool upgrade_coefficient_lines(Db& db) {
    for (const char* column :
         {"temp_lines", "push_lines", "pull_lines", "dilution_lines", "rotary_30s_lines"})
        if (!db.add_column_if_missing("developers", column, "INTEGER NOT NULL DEFAULT 0"))
            return false;
    return db.add_column_if_missing("developers", "rotary_30s", "REAL NOT NULL DEFAULT 0");
}

// Where an imported line came from: the file's name and the day of the
// import, shown with its source.
bool upgrade_dev_times_origin(Db& db) {
    return db.add_column_if_missing("dev_times", "source_file", "TEXT NOT NULL DEFAULT ''") &&
           db.add_column_if_missing("dev_times", "imported_on", "INTEGER NOT NULL DEFAULT 0");
}

const char* const kStepsByDevelopment =
    "CREATE INDEX IF NOT EXISTS steps_by_development ON steps (development_id, position)";
const char* const kSequenceStepsBySequence = "CREATE INDEX IF NOT EXISTS "
                                             "sequence_steps_by_sequence ON sequence_steps "
                                             "(sequence_id, position)";

// Every walk of a foreign key finds its rows without reading the whole
// table: a scenario's steps and a sequence's (loading, the totals of the
// scenario lists, a duplicate), and the cascades of deleting a developer, a
// line or a sequence. The steps come in position order, as they are read.
bool create_lookup_indexes(Db& db) {
    for (const char* sql :
         {kStepsByDevelopment, kSequenceStepsBySequence,
          "CREATE INDEX IF NOT EXISTS dev_times_by_developer ON dev_times (developer_id)",
          "CREATE INDEX IF NOT EXISTS developments_by_dev_time ON developments (dev_time_id)",
          "CREATE INDEX IF NOT EXISTS developments_by_sequence ON developments (sequence_id)"})
        if (!db.execute(sql)) return false;
    return true;
}

struct CoefficientDefault {
    const char* column;
    double value;
};
// The coefficient set a developer gets when nothing says otherwise.
const CoefficientDefault kCoefficientDefaults[] = {{"temp_coeff_pct", 7.0},
                                                   {"rotary_reduction", 0.85},
                                                   {"push_factor", 1.23},
                                                   {"pull_factor", 0.8},
                                                   {"dilution_exponent", 0.76}};

bool coefficient_defaults_are_current(Db& db) {
    for (const auto& c : kCoefficientDefaults) {
        Stmt s(db, "SELECT dflt_value FROM pragma_table_info('developers') WHERE name = ?",
               {c.column});
        if (!s.step()) return false;
        const std::string text = s.text(0);
        if (text.empty() || std::abs(g_ascii_strtod(text.c_str(), nullptr) - c.value) > 1e-9)
            return false;
    }
    return true;
}

std::vector<std::string> column_names(Db& db, const char* table) {
    std::vector<std::string> out;
    Stmt s(db, "SELECT name FROM pragma_table_info(?) ORDER BY name", {table});
    while (s.step())
        out.push_back(s.text(0));
    return out;
}

// Files of the earlier versions made the coefficient columns themselves,
// with that time's coefficient set as their defaults, which a developer
// added since (by an import of times) took instead of today's. SQLite
// cannot change a default in place: the table is made again with today's
// declaration, every row, id and the id counter kept. A table with columns
// of its own, or rows the declaration refuses, is left as it is rather than
// lose any of them. Runs with the foreign
// keys off (and refuses otherwise): with them on, dropping the old table
// would delete every published line.
bool renew_coefficient_defaults(Db& db) {
    if (db.query_int("PRAGMA foreign_keys") != 0) {
        db.set_last_error("les clés étrangères sont actives");
        return false;
    }
    if (coefficient_defaults_are_current(db)) return true;
    if (!db.execute(
            "CREATE TABLE developers_renewed (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT "
            "NULL UNIQUE COLLATE NOCASE, temp_coeff_pct REAL NOT NULL DEFAULT 7.000, "
            "rotary_reduction REAL NOT NULL DEFAULT 0.850, push_factor REAL NOT NULL DEFAULT "
            "1.230, pull_factor REAL NOT NULL DEFAULT 0.800, dilution_exponent REAL NOT NULL "
            "DEFAULT 0.760, auto_corr INTEGER NOT NULL DEFAULT 1, stock_film_pct REAL NOT NULL "
            "DEFAULT 0, coeff_validated INTEGER NOT NULL DEFAULT 0, coeff_user INTEGER NOT NULL "
            "DEFAULT 0, temp_lines INTEGER NOT NULL DEFAULT 0, push_lines INTEGER NOT NULL "
            "DEFAULT 0, pull_lines INTEGER NOT NULL DEFAULT 0, dilution_lines INTEGER NOT NULL "
            "DEFAULT 0, rotary_30s_lines INTEGER NOT NULL DEFAULT 0, rotary_30s REAL NOT NULL "
            "DEFAULT 0)"))
        return false;
    const std::vector<std::string> columns = column_names(db, "developers");
    if (columns != column_names(db, "developers_renewed")) {
        g_message("developers has columns of its own: its coefficient defaults are kept");
        return db.execute("DROP TABLE developers_renewed");
    }
    std::string names;
    for (const auto& c : columns)
        names += (names.empty() ? "" : ", ") + quote_identifier(c);
    const bool counted =
        db.query_int("SELECT COUNT(*) FROM sqlite_sequence WHERE name = 'developers'") > 0;
    const std::int64_t counter =
        db.query_int("SELECT seq FROM sqlite_sequence WHERE name = 'developers'");
    if (!db.execute("INSERT INTO developers_renewed (" + names + ") SELECT " + names +
                    " FROM developers ORDER BY id")) {
        if ((sqlite3_errcode(db.handle()) & 0xff) != SQLITE_CONSTRAINT) return false;
        // Rows today's declaration refuses (two names equal but for their
        // case, in a table made without NOCASE): the file opens as it was.
        g_message("developers holds rows the current table refuses: its coefficient defaults are "
                  "kept");
        return db.execute("DROP TABLE developers_renewed");
    }
    if (!db.execute("DROP TABLE developers") ||
        !db.execute("ALTER TABLE developers_renewed RENAME TO developers"))
        return false;
    // Ids are never given again, even those of developers deleted long ago.
    if (!counted) return true;
    if (db.query_int("SELECT COUNT(*) FROM sqlite_sequence WHERE name = 'developers'") == 0)
        return db.execute("INSERT INTO sqlite_sequence (name, seq) VALUES ('developers', ?)",
                          {counter});
    return db.execute("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = 'developers'",
                      {counter});
}

// Instants were stored as the local calendar time read as if it were UTC,
// so that a daylight-saving change or a clock set back moved every saved
// instant by an hour. They become UTC instants, converted with this
// machine's time zone (SQLite's "utc" modifier); 0 stays "never". The saved
// running state also keeps the boot clock, which no one sets: on the same
// boot a resume trusts it rather than the wall. And the journal of writes
// the base once refused names, here, each of its generations that has been
// written, so that replaying it after a crash never writes anything twice.
bool upgrade_utc_instants(Db& db) {
    const auto to_utc = [&](const char* table, const char* column) {
        const std::string c = column;
        return db.execute(std::string("UPDATE ") + table + " SET " + c + " = CAST(strftime('%s', " +
                          c + ", 'unixepoch', 'utc') AS INTEGER) WHERE " + c + " > 0");
    };
    return to_utc("run_log", "finished_at") && to_utc("developments", "memo_last_date") &&
           to_utc("run_state", "end_epoch") && to_utc("run_state", "saved_at") &&
           to_utc("csv_imports", "imported_at") &&
           db.add_column_if_missing("run_state", "boot_id", "TEXT NOT NULL DEFAULT ''") &&
           db.add_column_if_missing("run_state", "end_boot_ms", "INTEGER NOT NULL DEFAULT 0") &&
           db.add_column_if_missing("run_state", "saved_boot_ms", "INTEGER NOT NULL DEFAULT 0") &&
           db.execute("CREATE TABLE IF NOT EXISTS replayed_journals ("
                      "generation TEXT PRIMARY KEY, "
                      "replayed_at INTEGER NOT NULL DEFAULT 0)");
}

// The bottles on the shelf: what each is, what it processed and when, which
// bath each step of a scenario uses, the makers' rules for them, and what a
// scenario puts in the tank. The count of films in a reused stock developer,
// kept per scenario until now, moves to a bottle of its own named after the
// scenario, which the scenario's developer step uses.
bool create_bottles(Db& db) {
    for (const char* sql : {
             "CREATE TABLE IF NOT EXISTS bottles ("
             "id INTEGER PRIMARY KEY AUTOINCREMENT, "
             "name TEXT NOT NULL, "
             "chem_kind TEXT NOT NULL DEFAULT 'other', "
             "product TEXT NOT NULL DEFAULT '', "
             "dilution TEXT NOT NULL DEFAULT '', "
             "volume_ml REAL NOT NULL DEFAULT 0 CHECK (volume_ml >= 0), "
             "mixed_at INTEGER NOT NULL DEFAULT 0, "
             "storage INTEGER NOT NULL DEFAULT 0, "
             "capacity_films REAL NOT NULL DEFAULT 0, "
             "fresh_clear_sec INTEGER NOT NULL DEFAULT 0, "
             "last_clear_sec INTEGER NOT NULL DEFAULT 0, "
             "spent INTEGER NOT NULL DEFAULT 0, "
             "retired_at INTEGER NOT NULL DEFAULT 0, "
             "notes TEXT NOT NULL DEFAULT '')",
             "CREATE TABLE IF NOT EXISTS bottle_uses ("
             "id INTEGER PRIMARY KEY AUTOINCREMENT, "
             "bottle_id INTEGER NOT NULL REFERENCES bottles(id) ON DELETE CASCADE, "
             "used_at INTEGER NOT NULL DEFAULT 0, "
             "films REAL NOT NULL DEFAULT 0, "
             "scenario_id INTEGER, "
             "scenario_name TEXT NOT NULL DEFAULT '', "
             "step_label TEXT NOT NULL DEFAULT '', "
             "origin TEXT NOT NULL DEFAULT 'timer', "
             "pushed INTEGER NOT NULL DEFAULT 0, "
             "clear_sec INTEGER NOT NULL DEFAULT 0, "
             "undone INTEGER NOT NULL DEFAULT 0)",
             "CREATE INDEX IF NOT EXISTS bottle_uses_by_bottle ON bottle_uses (bottle_id)",
             "CREATE TABLE IF NOT EXISTS step_baths ("
             "development_id INTEGER NOT NULL REFERENCES developments(id) ON DELETE CASCADE, "
             "position INTEGER NOT NULL, "
             "step_label TEXT NOT NULL DEFAULT '', "
             "bottle_id INTEGER REFERENCES bottles(id) ON DELETE CASCADE, "
             "one_shot INTEGER NOT NULL DEFAULT 0, "
             "one_shot_ml REAL NOT NULL DEFAULT 0, "
             "PRIMARY KEY (development_id, position))",
             "CREATE INDEX IF NOT EXISTS step_baths_by_bottle ON step_baths (bottle_id)",
             "CREATE TABLE IF NOT EXISTS bath_rules ("
             "id INTEGER PRIMARY KEY AUTOINCREMENT, "
             "product TEXT NOT NULL, "
             "dilution TEXT NOT NULL DEFAULT '', "
             "rule TEXT NOT NULL, "
             "storage INTEGER NOT NULL DEFAULT -1, "
             "from_film REAL NOT NULL DEFAULT 0, "
             "to_film REAL NOT NULL DEFAULT 0, "
             "value REAL NOT NULL DEFAULT 0, "
             "unit TEXT NOT NULL DEFAULT '', "
             "per_ml REAL NOT NULL DEFAULT 0, "
             "source TEXT NOT NULL DEFAULT '', "
             "UNIQUE (product, dilution, rule, storage, from_film))",
         })
        if (!db.execute(sql)) return false;
    if (!db.add_column_if_missing("developments", "tank_films", "REAL NOT NULL DEFAULT 1") ||
        !db.add_column_if_missing("developments", "film_format", "TEXT NOT NULL DEFAULT '135-36'"))
        return false;

    struct Carried {
        std::int64_t id;
        std::string name, developer, dilution;
        std::int64_t films, last_date;
    };
    std::vector<Carried> carried;
    {
        Stmt s(db, "SELECT d.id, d.name, COALESCE(dv.name, ''), COALESCE(t.dilution, ''), "
                   "d.memo_stock_films, d.memo_last_date FROM developments d "
                   "LEFT JOIN dev_times t ON t.id = d.dev_time_id "
                   "LEFT JOIN developers dv ON dv.id = t.developer_id "
                   "WHERE d.memo_stock_films > 0 AND d.proc_kind <> 1 ORDER BY d.id");
        while (s.step())
            carried.push_back(
                {s.int64(0), s.text(1), s.text(2), s.text(3), s.int64(4), s.int64(5)});
        if (s.failed()) return false;
    }
    for (const Carried& c : carried) {
        // Neither the volume nor the day it was mixed were ever said: 0,
        // which the bottle window asks the user to fill in.
        if (!db.execute("INSERT INTO bottles (name, chem_kind, product, dilution) VALUES (?, "
                        "'developer', ?, ?)",
                        {c.name, c.developer, c.dilution}))
            return false;
        const std::int64_t bottle = db.last_insert_id();
        if (bottle < 1 ||
            !db.execute("INSERT INTO bottle_uses (bottle_id, used_at, films, scenario_id, "
                        "scenario_name, origin) VALUES (?, ?, ?, ?, ?, 'carried')",
                        {bottle, c.last_date, static_cast<double>(c.films), c.id, c.name}))
            return false;
        // The scenario's developer step: its place among the scenario's own
        // steps, which come first in the list the timer runs.
        Stmt s(db, "SELECT label, kind FROM steps WHERE development_id = ? ORDER BY position, id",
               {c.id});
        int index = 0;
        while (s.step()) {
            if (s.int64(1) == 2) {
                if (!db.execute("INSERT OR REPLACE INTO step_baths (development_id, position, "
                                "step_label, bottle_id) VALUES (?, ?, ?, ?)",
                                {c.id, index, s.text(0), bottle}))
                    return false;
                break;
            }
            ++index;
        }
        if (s.failed()) return false;
    }
    return true;
}

// The numbered steps that bring a file to the current schema. Step n (its
// 1-based place in this list) is done when the file's PRAGMA user_version
// is n or more; each runs in its own transaction, which writes n as it
// commits. Files made before the numbering read as version 0 and run every
// step, which is why each step checks for its columns before adding them.
// A new step goes at the end; a step that has shipped never changes place.
struct SchemaStep {
    const char* name; // for the journal and the open error
    bool (*run)(Db&); // every statement checked: false leaves the step undone
    // Run with the foreign keys off, for a step that makes a table again.
    bool without_foreign_keys = false;
};
const SchemaStep kSchemaSteps[] = {
    {"tables", create_tables},
    {"developer coefficients", upgrade_developers},
    {"scenario and run columns", upgrade_columns},
    {"step kinds and sequence tails", upgrade_steps_kind},
    {"dev-time sources", upgrade_dev_times_source},
    {"session owner, stock count, process sequences", upgrade_session_columns},
    {"coefficient line counts", upgrade_coefficient_lines},
    {"lookup indexes", create_lookup_indexes},
    {"current coefficient defaults", renew_coefficient_defaults, true},
    {"UTC instants, boot clock, replayed journals", upgrade_utc_instants},
    {"bottles", create_bottles},
    {"dev-time origins", upgrade_dev_times_origin},
};

// Lookup indexes that earlier steps walk, made just before those steps run
// (in their transaction) so that the upgrade of an older file stays linear
// in its scenarios; the steps themselves are as they shipped, and the
// lookup step makes the indexes again, which changes nothing.
struct EarlyIndex {
    int before_step;
    const char* sql;
};
const EarlyIndex kEarlyIndexes[] = {
    {4, kStepsByDevelopment},      // each scenario's developer step, its sequence tail
    {6, kSequenceStepsBySequence}, // the first step of each sequence
};

} // namespace

const int kSchemaVersion = static_cast<int>(std::size(kSchemaSteps));

namespace {

bool run_step_body(Db& db, int number) {
    Transaction t(db);
    if (!t.ok()) return false;
    for (const auto& early : kEarlyIndexes)
        if (early.before_step == number && !db.execute(early.sql)) return false;
    return kSchemaSteps[number - 1].run(db) &&
           db.execute("PRAGMA user_version = " + std::to_string(number)) && t.commit();
}

bool run_schema_step(Db& db, int number) {
    const SchemaStep& step = kSchemaSteps[number - 1];
    bool ok = true;
    if (step.without_foreign_keys) ok = db.execute("PRAGMA foreign_keys = OFF");
    ok = ok && run_step_body(db, number);
    if (step.without_foreign_keys) {
        // Whatever happened, the connection goes on only with them on.
        const std::string error = db.last_error();
        const bool back_on =
            db.execute("PRAGMA foreign_keys = ON") && db.query_int("PRAGMA foreign_keys") == 1;
        if (ok && !back_on) ok = false;
        if (back_on) db.set_last_error(error);
    }
    if (!ok)
        g_warning("schema step %d (%s) failed: %s", number, step.name, db.last_error().c_str());
    return ok;
}

// backups/<stem>_avant_mise_a_jour_<stamp>.db, beside the database: the file
// exactly as the older version left it. Kept apart from the automatic
// backups, whose rotation never removes it. Empty when it cannot be made.
std::string copy_before_upgrade(Db& db, const std::string& path) {
    const std::string folder = folder_of(path) + "backups";
    if (!g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR) && g_mkdir(folder.c_str(), 0755) != 0)
        return {};
    const std::string base =
        folder + "/" + stem_of(path) + "_avant_mise_a_jour_" + backup_stamp(utc_now());
    std::string copy = base + ".db";
    for (int n = 2; g_file_test(copy.c_str(), G_FILE_TEST_EXISTS); ++n)
        copy = base + "_" + std::to_string(n) + ".db";
    return copy_database_file(db, path, copy) ? copy : std::string();
}

// An upgrade under way names, beside the copies, the copy of the file as it
// was before the upgrade began and that file's version. The steps commit one
// by one, so a run killed among them leaves a half-upgraded file; the next
// try keeps that copy rather than copying the half-upgraded file as if it
// were the original.
std::string upgrade_marker(const std::string& path) {
    return folder_of(path) + "backups/." + stem_of(path) + "_mise_a_jour_en_cours";
}

std::string interrupted_upgrade_copy(const std::string& path, int version) {
    const std::string body = read_small_file(upgrade_marker(path));
    const auto nl = body.find('\n');
    if (nl == std::string::npos) return {};
    const std::string name = body.substr(0, nl);
    char* end = nullptr;
    const long from = std::strtol(body.c_str() + nl + 1, &end, 10);
    if (name.empty() || name.find('/') != std::string::npos || end == body.c_str() + nl + 1 ||
        from > version)
        return {};
    const std::string copy = folder_of(path) + "backups/" + name;
    return g_file_test(copy.c_str(), G_FILE_TEST_IS_REGULAR) ? copy : std::string();
}

bool mark_upgrade(const std::string& path, const std::string& copy, int version) {
    const std::string marker = upgrade_marker(path);
    const std::string body =
        copy.substr(copy.rfind('/') + 1) + "\n" + std::to_string(version) + "\n";
    if (!g_file_set_contents(marker.c_str(), body.data(), static_cast<gssize>(body.size()),
                             nullptr))
        return false;
    return sync_folder_of(marker);
}

void unmark_upgrade(const std::string& path) {
    const std::string marker = upgrade_marker(path);
    if (g_remove(marker.c_str()) == 0) sync_folder_of(marker);
}

std::string folder_of_file(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Why SQLite refused the first read, when it is worth telling.
std::string refusal_reason(Db& db) {
    switch (sqlite3_errcode(db.handle()) & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "La base est verrouillée par un autre programme.";
    case SQLITE_CORRUPT:
        return "Le fichier est endommagé.";
    default:
        return {}; // not a database: the plain open error
    }
}

// The quick integrity check: b-trees, pages and records, without the index
// cross-check of the full one, so that it stays quick at every start.
std::string damage_report(Db& db) {
    Stmt s(db, "PRAGMA quick_check(1)");
    if (!s.step()) {
        std::string why = refusal_reason(db);
        return why.empty() ? std::string("Le fichier est endommagé.") : why;
    }
    std::string first = s.text(0);
    if (first == "ok") return {};
    return "Le fichier est endommagé (contrôle d'intégrité : " + first + ").";
}

} // namespace

int schema_step_number(std::string_view name) {
    for (int n = 1; n <= kSchemaVersion; ++n)
        if (name == kSchemaSteps[n - 1].name) return n;
    return 0;
}

int run_schema_steps(Db& db, int last) {
    const int version = static_cast<int>(db.query_int("PRAGMA user_version"));
    for (int n = version + 1; n <= std::min(last, kSchemaVersion); ++n)
        if (!run_schema_step(db, n)) return n;
    return 0;
}

OpenResult open_database(Db& db, const std::string& path, int open_patience_ms) {
    OpenResult result;
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        // Create the empty file ourselves so that a missing folder is a
        // clear failure instead of SQLite's own. Never truncating: a second
        // start at the same instant may have made it and begun writing.
        const FdOwned f(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (!f && errno != EEXIST) return result;
        if (f) sync_folder_of(path);
    }
    if (!db.open_raw(path)) return result;
    // A file another program holds locked is refused at once, told as such:
    // while it is checked, a lock is waited for only a moment. Once it is
    // ours, the program waits as long as a lock lasts (storage/db.h).
    db.set_busy_patience(open_patience_ms);
    // Without foreign keys a deletion would leave orphans instead of its
    // cascade: no use of the file without them.
    if (!db.execute("PRAGMA foreign_keys = ON")) {
        result.reason = "La base n'a pas pu être préparée : " + db.last_error() + ".";
        db.close();
        return result;
    }
    // A file that is not a database, or one locked, fails already on the
    // first read of the catalogue; do not go on creating tables in it.
    if (!db.execute("SELECT COUNT(*) FROM sqlite_master")) {
        result.reason = refusal_reason(db);
        db.close();
        return result;
    }

    // Only a read that worked may call a file older: the answer is to set it aside.
    const bool without_agitation = [&] {
        Stmt s(db, "SELECT COUNT(*) FROM pragma_table_info('steps') WHERE name = 'agit_mode'");
        return s.step() && s.int64(0) == 0;
    }();
    if (db.query_int(
            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'steps'") >= 1 &&
        without_agitation) {
        db.close();
        result.older_file = true;
        return result;
    }
    // Nothing may be written into a file that would lose or spoil it: a
    // damaged one, or one whose writes would silently fail later.
    if (std::string damage = damage_report(db); !damage.empty()) {
        result.reason = damage;
        db.close();
        return result;
    }
    if (sqlite3_db_readonly(db.handle(), "main") == 1) {
        result.reason = "Le fichier est en lecture seule.";
        db.close();
        return result;
    }
    {
        std::string folder = folder_of_file(path);
        if (access(folder.c_str(), W_OK) != 0) {
            result.reason = "Son dossier est en lecture seule : le journal des modifications ne "
                            "peut pas y être créé.";
            db.close();
            return result;
        }
    }

    // A commit must survive a power cut: with the rollback journal, EXTRA
    // also flushes the folder once the journal is deleted, without which the
    // journal could come back at the next open and undo the commit. (It
    // reads the schema: the file is known to be readable by now.)
    if (!db.execute("PRAGMA synchronous = EXTRA")) {
        result.reason = "La base n'a pas pu être préparée : " + db.last_error() + ".";
        db.close();
        return result;
    }

    const int version = static_cast<int>(db.query_int("PRAGMA user_version"));
    db.set_busy_patience(-1);
    if (version < kSchemaVersion) {
        // A file with tables is a user's file: keep it as it is before the
        // first step changes it, so an older version can always be restored.
        const bool has_tables = db.query_int("SELECT COUNT(*) FROM sqlite_master") > 0;
        std::string copy;
        if (has_tables) {
            copy = interrupted_upgrade_copy(path, version);
            if (!copy.empty()) {
                g_message("upgrade resumed from version %d; the file before it is %s", version,
                          copy.c_str());
            } else {
                copy = copy_before_upgrade(db, path);
                // Without the mark, a kill among the steps would make the
                // next try copy a half-upgraded file as the original.
                if (!copy.empty() && !mark_upgrade(path, copy, version)) {
                    g_remove(copy.c_str());
                    copy.clear();
                }
            }
            if (copy.empty()) {
                result.reason = "La copie de sécurité d'avant la mise à jour n'a pas pu être "
                                "faite dans le dossier « backups » ; la base n'a pas été mise à "
                                "jour.";
                db.close();
                return result;
            }
        }
        if (const int n = run_schema_steps(db, kSchemaVersion); n != 0) {
            result.reason = "La mise à jour de la base a échoué (étape " + std::to_string(n) +
                            ") : " + db.last_error() + ".";
            // A step may have been committed before the connection failed.
            if (n > version + 1 || db.query_int("PRAGMA user_version") > version) {
                result.file_changed = true;
                result.reason += "\nLes étapes précédentes sont faites ; la suite sera reprise "
                                 "au prochain démarrage.";
            }
            if (!copy.empty())
                result.reason += "\nLe fichier d'avant la mise à jour est copié "
                                 "sous :\n" +
                                 copy;
            db.close();
            return result;
        }
    }
    // Done, now or by a run killed before it could say so.
    if (g_file_test(upgrade_marker(path).c_str(), G_FILE_TEST_EXISTS)) unmark_upgrade(path);
    if (db.query_int("SELECT COUNT(*) FROM developments") == 0 && !write_sample_scenario(db)) {
        result.reason = "Le scénario d'exemple n'a pas pu être écrit : " + db.last_error() + ".";
        result.file_changed = version < kSchemaVersion; // the steps above were committed
        db.close();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tempiro
