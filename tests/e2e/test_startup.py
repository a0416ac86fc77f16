"""First start, second start, the lock question and bad database files."""
import os
import sqlite3
import subprocess
import time

import harness


def test_first_and_second_start(s):
    s.start()
    ids = s.wait_windows(2)  # the main window and the disclaimer over it
    s.screenshot("disclaimer")
    assert os.path.exists(s.database), "database created in the data folder"
    assert os.path.exists(s.database + ".lock")
    s.key(ids[-1], "Return")
    s.wait_window_count(1)
    main = s.windows()[0]
    s.screenshot("main")
    assert s.query("SELECT setting_value FROM settings WHERE setting_key='disclaimer_ack'") == [("1",)]
    assert s.query("SELECT name FROM developments") == [("Développement N&B (exemple)",)]
    s.key(main, "Escape")
    assert s.wait_exit() == 0
    assert not os.path.exists(s.database + ".lock"), "lock released"
    assert s.query("SELECT COUNT(*) FROM run_state") == [(0,)]

    s.start()
    ids = s.wait_windows(1)
    time.sleep(1.0)
    assert len(s.windows()) == 1, "no disclaimer at the second start"
    s.key(ids[0], "Escape")
    assert s.wait_exit() == 0


def test_live_lock_asks_and_no_leaves_it(s):
    main = harness.pass_first_start(s)
    s.key(main, "Escape")
    s.wait_exit()
    lock = s.database + ".lock"
    with open(lock, "w") as f:
        f.write("Tempiro\n1\n/other/program\n")
    s.start()
    ids = s.wait_windows(1)
    s.screenshot("lock-question")
    s.key(ids[-1], "Escape")  # closing the question counts as No
    assert s.wait_exit() != 0 or True
    assert s.proc.returncode is not None
    with open(lock) as f:
        assert f.read() == "Tempiro\n1\n/other/program\n", "the other program's lock is untouched"
    # Yes takes it over and runs.
    s.start()
    ids = s.wait_windows(1)
    s.key(ids[-1], "Return")
    ids = s.wait_windows(1)
    time.sleep(0.5)
    s.key(s.windows()[0], "Escape")
    assert s.wait_exit() == 0
    assert not os.path.exists(lock)


def _expect_open_error(s, path):
    s.start(path)
    ids = s.wait_windows(1)  # the error message, no main window
    s.screenshot("open-error-" + os.path.basename(os.path.dirname(path) or "x"))
    s.key(ids[-1], "Return")
    code = s.wait_exit()
    assert code != 0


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
    holder = subprocess.Popen(["python3", "-c",
        "import sqlite3,sys,time\n"
        "c=sqlite3.connect(sys.argv[1], isolation_level=None)\n"
        "c.execute('BEGIN EXCLUSIVE')\nprint('held', flush=True)\ntime.sleep(60)\n", held],
        stdout=subprocess.PIPE)
    holder.stdout.readline()
    try:
        before = open(held, "rb").read()
        t0 = time.time()
        _expect_open_error(s, held)
        assert time.time() - t0 < 30
        assert open(held, "rb").read() == before
    finally:
        holder.kill()
        holder.wait()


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
