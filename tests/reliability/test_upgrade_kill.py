"""A large file from an older version, the program killed (kill -9) at many
moments of its upgrade: every next start opens it and finishes the upgrade,
every row of the old file is there, and the copy made before the upgrade
is in the backups folder, byte for byte the old file; no other copy (of a
half-upgraded file) and no hidden temporary file is left there."""
import os
import shutil
import sqlite3
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import harness  # noqa: E402

SCENARIOS = int(os.environ.get("UPGRADE_SCENARIOS", "1500"))
AGIT = "agit_mode INTEGER NOT NULL DEFAULT 0, agit_init_sec INTEGER NOT NULL DEFAULT 0, " \
       "agit_every_sec INTEGER NOT NULL DEFAULT 0, agit_dur_sec INTEGER NOT NULL DEFAULT 0, " \
       "agit_mid_sec INTEGER NOT NULL DEFAULT 0"


def make_old_file(path):
    """Before step kinds and sequence links: steps without kind, scenarios
    without sequence_id, developers without coefficients."""
    con = sqlite3.connect(path)
    con.executescript(f"""
        CREATE TABLE developers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE);
        CREATE TABLE developments (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL
            UNIQUE, sort_order INTEGER NOT NULL DEFAULT 0);
        CREATE TABLE steps (id INTEGER PRIMARY KEY AUTOINCREMENT, development_id INTEGER NOT NULL
            REFERENCES developments(id) ON DELETE CASCADE, position INTEGER NOT NULL DEFAULT 0,
            label TEXT NOT NULL, duration_sec INTEGER NOT NULL CHECK (duration_sec > 0), {AGIT});
        CREATE TABLE sequences (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE,
            sort_order INTEGER NOT NULL DEFAULT 0);
        CREATE TABLE sequence_steps (id INTEGER PRIMARY KEY AUTOINCREMENT, sequence_id INTEGER
            NOT NULL REFERENCES sequences(id) ON DELETE CASCADE, position INTEGER NOT NULL
            DEFAULT 0, label TEXT NOT NULL, duration_sec INTEGER NOT NULL, {AGIT});
        INSERT INTO sequences (id, name, sort_order) VALUES (1, 'Fix simple', 1);
        INSERT INTO sequence_steps (sequence_id, position, label, duration_sec, agit_mode)
            VALUES (1, 1, 'Bain d''arrêt', 30, 1), (1, 2, 'Fixateur', 300, 0),
                   (1, 3, 'Rinçage', 600, 0);
    """)
    for i in range(1, 40):
        con.execute("INSERT INTO developers (name) VALUES (?)", (f"Révélateur {i}",))
    for d in range(1, SCENARIOS + 1):
        con.execute("INSERT INTO developments (id, name, sort_order) VALUES (?, ?, ?)",
                    (d, f"Scénario {d}", d))
        steps = [("Prémouillage", 60, 0), (f"Révélateur {d % 7}", 300 + d % 200, 0),
                 ("Bain d'arrêt", 30, 1), ("Fixateur", 300 if d % 3 else 240, 0),
                 ("Rinçage", 600, 0)]
        con.executemany("INSERT INTO steps (development_id, position, label, duration_sec, "
                        "agit_mode) VALUES (?, ?, ?, ?, ?)",
                        [(d, p + 1, *s) for p, s in enumerate(steps)])
    con.commit()
    con.close()


def step_lists(path):
    """Every scenario's steps as the timer runs them: its own, then its sequence's."""
    con = sqlite3.connect(path)
    try:
        cols = [r[1] for r in con.execute("PRAGMA table_info(developments)")]
        linked = "sequence_id" in cols
        out = {}
        for (d,) in con.execute("SELECT id FROM developments"):
            own = con.execute("SELECT label, duration_sec, agit_mode FROM steps WHERE "
                              "development_id = ? ORDER BY position, id", (d,)).fetchall()
            seq = []
            if linked:
                seq = con.execute("SELECT label, duration_sec, agit_mode FROM sequence_steps "
                                  "WHERE sequence_id = (SELECT sequence_id FROM developments "
                                  "WHERE id = ?) ORDER BY position, id", (d,)).fetchall()
            out[d] = own + seq
        return out
    finally:
        con.close()


def test_kill_during_upgrade(s):
    folder = os.path.join(s.home, "data")
    os.makedirs(folder)
    original = os.path.join(s.home, "original.db")
    make_old_file(original)
    original_bytes = open(original, "rb").read()
    expected = step_lists(original)
    path = os.path.join(folder, "Tempiro.db")

    # How long a whole upgrade takes here, to spread the kills over it.
    shutil.copy(original, path)
    t0 = time.monotonic()
    s.start(path)
    s.wait_window(harness.TITLE, timeout=120)
    whole = time.monotonic() - t0
    s.kill9()
    print(f"upgrade and first window: {whole:.2f} s")
    con = sqlite3.connect(path)
    latest = con.execute("PRAGMA user_version").fetchone()[0]
    con.close()

    # Early ones fall in the start-up, the copy and the first steps; the
    # others spread over the long last step.
    killed_at = [0.05, 0.1, 0.2, 0.3, 0.45] + [whole * k / 6 for k in range(1, 6)]
    versions = set()
    for delay in killed_at:
        os.remove(path)
        shutil.rmtree(os.path.join(folder, "backups"), ignore_errors=True)
        shutil.copy(original, path)
        s.start(path)
        harness.wait_until(time.monotonic() + delay)
        s.kill9()
        con = sqlite3.connect(path)
        versions.add(con.execute("PRAGMA user_version").fetchone()[0])
        con.close()
        # The next start opens it and finishes.
        s.start(path)
        s.wait_window(harness.TITLE, timeout=120)
        s.kill9()
        con = sqlite3.connect(path)
        assert con.execute("PRAGMA user_version").fetchone()[0] == latest
        assert con.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
        cols = [r[1] for r in con.execute("PRAGMA table_info(steps)")]
        assert "kind" in cols
        con.close()
        assert step_lists(path) == expected, f"rows lost after a kill at {delay:.2f} s"
        copies = [os.path.join(folder, "backups", n)
                  for n in os.listdir(os.path.join(folder, "backups"))
                  if n.startswith("Tempiro_avant_mise_a_jour_") and n.endswith(".db")]
        assert copies, f"no copy of the old file after a kill at {delay:.2f} s"
        # A retry keeps the copy of the file as it was before the upgrade
        # began, rather than copying the half-upgraded file.
        for c in copies:
            assert open(c, "rb").read() == original_bytes, \
                f"{os.path.basename(c)} is not the old file (kill at {delay:.2f} s)"
        # Nothing hidden is left: no temporary copy, no mark of an upgrade.
        hidden = [n for n in os.listdir(os.path.join(folder, "backups")) if n.startswith(".")]
        assert not hidden, f"left in backups after a kill at {delay:.2f} s: {hidden}"
    print("versions found after the kills:", sorted(versions))
    assert min(versions) < latest, "no kill fell inside the upgrade"


if __name__ == "__main__":
    harness.run([test_kill_during_upgrade])
