-- The schema of a Tempiro database: what a new database is made of, and
-- what the numbered steps bring every older file to (an upgraded file may
-- list its columns in another order: an upgrade appends the columns it adds).
-- A test holds both against this file; a new schema step changes it too.

CREATE TABLE developers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    temp_coeff_pct REAL NOT NULL DEFAULT 7.000,
    rotary_reduction REAL NOT NULL DEFAULT 0.850,
    push_factor REAL NOT NULL DEFAULT 1.230,
    pull_factor REAL NOT NULL DEFAULT 0.800,
    dilution_exponent REAL NOT NULL DEFAULT 0.760,
    auto_corr INTEGER NOT NULL DEFAULT 1,
    stock_film_pct REAL NOT NULL DEFAULT 0,
    coeff_validated INTEGER NOT NULL DEFAULT 0,
    coeff_user INTEGER NOT NULL DEFAULT 0,
    temp_lines INTEGER NOT NULL DEFAULT 0,
    push_lines INTEGER NOT NULL DEFAULT 0,
    pull_lines INTEGER NOT NULL DEFAULT 0,
    dilution_lines INTEGER NOT NULL DEFAULT 0,
    rotary_30s_lines INTEGER NOT NULL DEFAULT 0,
    rotary_30s REAL NOT NULL DEFAULT 0
);

CREATE TABLE films (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE
);

CREATE TABLE dev_times (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    film_id INTEGER NOT NULL REFERENCES films(id) ON DELETE CASCADE,
    developer_id INTEGER NOT NULL REFERENCES developers(id) ON DELETE CASCADE,
    dilution TEXT NOT NULL DEFAULT '',
    iso TEXT NOT NULL DEFAULT '',
    temperature_c REAL NOT NULL,
    duration_sec INTEGER NOT NULL CHECK (duration_sec > 0),
    source TEXT NOT NULL DEFAULT '',
    user_modified INTEGER NOT NULL DEFAULT 0,
    source_file TEXT NOT NULL DEFAULT '',
    imported_on INTEGER NOT NULL DEFAULT 0,
    UNIQUE (film_id, developer_id, dilution, iso, temperature_c)
);
CREATE INDEX dev_times_by_developer ON dev_times (developer_id);

CREATE TABLE sequences (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    sort_order INTEGER NOT NULL DEFAULT 0,
    user_modified INTEGER NOT NULL DEFAULT 0,
    proc_kind INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE sequence_steps (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sequence_id INTEGER NOT NULL REFERENCES sequences(id) ON DELETE CASCADE,
    position INTEGER NOT NULL DEFAULT 0,
    label TEXT NOT NULL,
    duration_sec INTEGER NOT NULL CHECK (duration_sec > 0),
    agit_mode INTEGER NOT NULL DEFAULT 0,
    agit_init_sec INTEGER NOT NULL DEFAULT 0,
    agit_every_sec INTEGER NOT NULL DEFAULT 0,
    agit_dur_sec INTEGER NOT NULL DEFAULT 0,
    agit_mid_sec INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sequence_steps_by_sequence ON sequence_steps (sequence_id, position);

CREATE TABLE developments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    sort_order INTEGER NOT NULL DEFAULT 0,
    dev_time_id INTEGER REFERENCES dev_times(id) ON DELETE SET NULL DEFAULT NULL,
    sequence_id INTEGER REFERENCES sequences(id) ON DELETE SET NULL DEFAULT NULL,
    active INTEGER NOT NULL DEFAULT 1,
    proc_kind INTEGER NOT NULL DEFAULT 0,
    target_temp REAL NOT NULL DEFAULT 0,
    temp_tol REAL NOT NULL DEFAULT 0,
    notes TEXT NOT NULL DEFAULT '',
    memo_orig_sec INTEGER NOT NULL DEFAULT 0,
    memo_last_sec INTEGER NOT NULL DEFAULT 0,
    memo_last_temp REAL NOT NULL DEFAULT 0,
    memo_last_date INTEGER NOT NULL DEFAULT 0,
    memo_films INTEGER NOT NULL DEFAULT 0,
    memo_note TEXT NOT NULL DEFAULT '',
    memo_stock_films INTEGER NOT NULL DEFAULT 0,
    tank_films REAL NOT NULL DEFAULT 1,
    film_format TEXT NOT NULL DEFAULT '135-36'
);
CREATE INDEX developments_by_dev_time ON developments (dev_time_id);
CREATE INDEX developments_by_sequence ON developments (sequence_id);

CREATE TABLE steps (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    development_id INTEGER NOT NULL REFERENCES developments(id) ON DELETE CASCADE,
    position INTEGER NOT NULL DEFAULT 0,
    label TEXT NOT NULL,
    duration_sec INTEGER NOT NULL CHECK (duration_sec > 0),
    agit_mode INTEGER NOT NULL DEFAULT 0,
    agit_init_sec INTEGER NOT NULL DEFAULT 0,
    agit_every_sec INTEGER NOT NULL DEFAULT 0,
    agit_dur_sec INTEGER NOT NULL DEFAULT 0,
    agit_mid_sec INTEGER NOT NULL DEFAULT 0,
    kind INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX steps_by_development ON steps (development_id, position);

CREATE TABLE settings (
    setting_key TEXT PRIMARY KEY,
    setting_value TEXT
);

CREATE TABLE run_state (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    development_id INTEGER NOT NULL REFERENCES developments(id) ON DELETE CASCADE,
    selected_index INTEGER NOT NULL DEFAULT 0,
    running_index INTEGER NOT NULL DEFAULT -1,
    end_epoch INTEGER NOT NULL DEFAULT 0,
    saved_at INTEGER NOT NULL DEFAULT 0,
    owner TEXT NOT NULL DEFAULT '',
    boot_id TEXT NOT NULL DEFAULT '',
    end_boot_ms INTEGER NOT NULL DEFAULT 0,
    saved_boot_ms INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE run_steps (
    position INTEGER PRIMARY KEY,
    remaining_sec INTEGER NOT NULL DEFAULT 0,
    finished INTEGER NOT NULL DEFAULT 0,
    duration_sec INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE run_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    finished_at INTEGER NOT NULL,
    scenario_id INTEGER,
    scenario_name TEXT NOT NULL DEFAULT '',
    step_label TEXT NOT NULL DEFAULT '',
    chem_kind TEXT NOT NULL DEFAULT 'other',
    duration_sec INTEGER NOT NULL DEFAULT 0,
    temp_c REAL NOT NULL DEFAULT 0,
    developer TEXT NOT NULL DEFAULT '',
    film TEXT NOT NULL DEFAULT '',
    dilution TEXT NOT NULL DEFAULT '',
    corrected INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE csv_imports (
    file_name TEXT PRIMARY KEY,
    fingerprint TEXT NOT NULL,
    imported INTEGER NOT NULL DEFAULT 0,
    skipped INTEGER NOT NULL DEFAULT 0,
    imported_at INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE replayed_journals (
    generation TEXT PRIMARY KEY,
    replayed_at INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE bottles (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    chem_kind TEXT NOT NULL DEFAULT 'other',
    product TEXT NOT NULL DEFAULT '',
    dilution TEXT NOT NULL DEFAULT '',
    volume_ml REAL NOT NULL DEFAULT 0 CHECK (volume_ml >= 0),
    mixed_at INTEGER NOT NULL DEFAULT 0,
    storage INTEGER NOT NULL DEFAULT 0,
    capacity_films REAL NOT NULL DEFAULT 0,
    fresh_clear_sec INTEGER NOT NULL DEFAULT 0,
    last_clear_sec INTEGER NOT NULL DEFAULT 0,
    spent INTEGER NOT NULL DEFAULT 0,
    retired_at INTEGER NOT NULL DEFAULT 0,
    notes TEXT NOT NULL DEFAULT ''
);

CREATE TABLE bottle_uses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bottle_id INTEGER NOT NULL REFERENCES bottles(id) ON DELETE CASCADE,
    used_at INTEGER NOT NULL DEFAULT 0,
    films REAL NOT NULL DEFAULT 0,
    scenario_id INTEGER,
    scenario_name TEXT NOT NULL DEFAULT '',
    step_label TEXT NOT NULL DEFAULT '',
    origin TEXT NOT NULL DEFAULT 'timer',
    pushed INTEGER NOT NULL DEFAULT 0,
    clear_sec INTEGER NOT NULL DEFAULT 0,
    undone INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX bottle_uses_by_bottle ON bottle_uses (bottle_id);

CREATE TABLE step_baths (
    development_id INTEGER NOT NULL REFERENCES developments(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    step_label TEXT NOT NULL DEFAULT '',
    bottle_id INTEGER REFERENCES bottles(id) ON DELETE CASCADE,
    one_shot INTEGER NOT NULL DEFAULT 0,
    one_shot_ml REAL NOT NULL DEFAULT 0,
    PRIMARY KEY (development_id, position)
);
CREATE INDEX step_baths_by_bottle ON step_baths (bottle_id);

CREATE TABLE bath_rules (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product TEXT NOT NULL,
    dilution TEXT NOT NULL DEFAULT '',
    rule TEXT NOT NULL,
    storage INTEGER NOT NULL DEFAULT -1,
    from_film REAL NOT NULL DEFAULT 0,
    to_film REAL NOT NULL DEFAULT 0,
    value REAL NOT NULL DEFAULT 0,
    unit TEXT NOT NULL DEFAULT '',
    per_ml REAL NOT NULL DEFAULT 0,
    source TEXT NOT NULL DEFAULT '',
    UNIQUE (product, dilution, rule, storage, from_film)
);
