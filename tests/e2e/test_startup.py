"""First start, second start, the lock question and bad database files."""
import os
import sqlite3
import subprocess
import time

import harness

DISCLAIMER = "Bienvenue."
LOCK_QUESTION = "Cette base semble déjà utilisée par un autre programme :\n"
OPEN_ERROR = "Impossible d'ouvrir ou de créer la base SQLite :\n"


def test_first_and_second_start(s):
    s.start()
    q = s.question()  # over the main window
    assert q.message().startswith(DISCLAIMER), q.message()
    s.main()
    s.screenshot("disclaimer")
    assert os.path.exists(s.database), "database created in the data folder"
    assert os.path.exists(s.database + ".lock")
    q.key("Return")
    main = s.only_main()
    d = main.display()
    assert d["Scénario"] == "Développement N&B (exemple)", d
    assert d["Étapes"][0].startswith("01. Révélateur  06:30"), d
    s.screenshot("main")
    assert s.query("SELECT setting_value FROM settings WHERE setting_key='disclaimer_ack'") == [("1",)]
    assert s.query("SELECT name FROM developments") == [("Développement N&B (exemple)",)]
    main.key("Escape")
    assert s.wait_exit() == 0
    assert not os.path.exists(s.database + ".lock"), "lock released"
    assert s.query("SELECT COUNT(*) FROM run_state") == [(0,)]

    asked = len(s.dialogs())
    s.start()
    main = s.only_main()
    # The start-up asks before the main loop runs: once the display has
    # taken a key, nothing more is coming.
    main.key("Down")
    main.wait_display(lambda d: "Bain d'arrêt" in d.get("Étape sélectionnée", ""))
    assert len(s.windows()) == 1 and s.dialogs()[asked:] == [], "no disclaimer at the second start"
    main.key("Escape")
    assert s.wait_exit() == 0


def test_live_lock_asks_and_no_leaves_it(s):
    main = harness.pass_first_start(s)
    main.key("Escape")
    s.wait_exit()
    lock = s.database + ".lock"
    with open(lock, "w") as f:
        f.write("Tempiro\n1\n/other/program\n")
    s.start()
    q = s.question()
    assert q.message().startswith(LOCK_QUESTION), q.message()
    s.screenshot("lock-question")
    q.key("Escape")  # closing the question counts as No
    assert s.wait_exit() != 0
    with open(lock) as f:
        assert f.read() == "Tempiro\n1\n/other/program\n", "the other program's lock is untouched"
    # Yes takes it over and runs.
    s.start()
    q = s.question()
    q.key("Return")
    main = s.only_main()
    main.key("Escape")
    assert s.wait_exit() == 0
    assert not os.path.exists(lock)


def _expect_open_error(s, path):
    s.start(path)
    q = s.question()  # the error message, and no main window
    assert q.message().startswith(OPEN_ERROR + path), q.message()
    assert [w for w in s.windows() if isinstance(w, harness.Main)] == []
    s.screenshot("open-error-" + os.path.basename(os.path.dirname(path) or "x"))
    q.key("Return")
    assert s.wait_exit() != 0


def test_bad_database_paths(s):
    # A folder that does not exist: refused, nothing created.
    missing = os.path.join(s.home, "missing", "base.db")
    _expect_open_error(s, missing)
    assert not os.path.exists(os.path.dirname(missing))

    # Random bytes: refused, file untouched.
    junk_path = os.path.join(s.home, "junk.db")
    junk = bytes((i * 7919 + 13) % 256 for i in range(8192))
    with open(junk_path, "wb") as f:
        f.write(junk)
    _expect_open_error(s, junk_path)
    with open(junk_path, "rb") as f:
        assert f.read() == junk

    # A database held under an exclusive lock by another process: the open
    # waits for the busy time-out, then reports the error; nothing hangs.
    held = os.path.join(s.home, "held.db")
    con = sqlite3.connect(held)
    con.execute("CREATE TABLE t (x)")
    con.commit()
    con.close()
    holder = subprocess.Popen(["python3", "-c",
        "import sqlite3,sys\n"
        "c=sqlite3.connect(sys.argv[1], isolation_level=None)\n"
        "c.execute('BEGIN EXCLUSIVE')\nprint('held', flush=True)\nsys.stdin.read()\n", held],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    holder.stdout.readline()
    try:
        before = open(held, "rb").read()
        t0 = time.monotonic()
        _expect_open_error(s, held)
        assert time.monotonic() - t0 < 30
        assert open(held, "rb").read() == before
    finally:
        holder.stdin.close()  # it lets go and ends
        holder.wait(10)


def test_help_and_version_touch_nothing(s):
    for flag in ("--help", "--version"):
        r = subprocess.run([s.args.binary, flag], env=s.env(), capture_output=True, text=True,
                           timeout=20)
        assert r.returncode == 0
        assert r.stdout.strip()
    assert not os.path.exists(s.data_folder)


if __name__ == "__main__":
    harness.run([test_first_and_second_start, test_live_lock_asks_and_no_leaves_it,
                 test_bad_database_paths, test_help_and_version_touch_nothing])
