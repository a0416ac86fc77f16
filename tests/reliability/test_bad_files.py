"""Damaged, truncated, read-only and locked database files: a clear French
message, no crash, the file left as it was."""
import os
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import harness  # noqa: E402

OPEN_ERROR = "Impossible d'ouvrir ou de créer la base SQLite :\n"


def make_database(path):
    con = sqlite3.connect(path)
    con.execute("CREATE TABLE run_log (id INTEGER PRIMARY KEY, finished_at INTEGER, x TEXT)")
    con.executemany("INSERT INTO run_log (finished_at, x) VALUES (?, ?)",
                    [(i, "x" * 100) for i in range(3000)])
    con.commit()
    con.close()


def expect_refused(s, path, reason=None):
    before = open(path, "rb").read()
    s.start(path)
    q = s.question()  # the error message, and no main window
    text = q.message()
    assert not [w for w in s.windows() if isinstance(w, harness.Main)]
    shot = s.screenshot("refused-" + os.path.basename(path))
    assert s.dialogs()[-1] == ("Timer labo photo", text), (s.dialogs()[-1], text)
    q.key("Return")
    code = s.wait_exit()
    assert code != 0, "the program ends"
    assert "AddressSanitizer" not in s.stderr_text()
    assert text.startswith(OPEN_ERROR + path), text
    if reason:
        assert reason in text, text
    assert open(path, "rb").read() == before, "the file is left as it was"
    assert not os.path.exists(path + "-journal")
    return shot


def test_damaged_and_truncated(s):
    damaged = os.path.join(s.home, "damaged.db")
    make_database(damaged)
    data = bytearray(open(damaged, "rb").read())
    mid = len(data) // 2
    for i in range(mid, mid + 8192):
        data[i] = (i * 2654435761 >> 13) & 0xFF
    open(damaged, "wb").write(data)
    expect_refused(s, damaged, "Le fichier est endommagé")

    truncated = os.path.join(s.home, "truncated.db")
    make_database(truncated)
    data = open(truncated, "rb").read()
    open(truncated, "wb").write(data[: len(data) // 2])
    expect_refused(s, truncated)


def _read_only_view(s, folder):
    """A read-only view of folder (root ignores permissions, a mount does not)."""
    view = os.path.join(s.home, "ro")
    os.makedirs(view, exist_ok=True)
    if os.geteuid() == 0:
        if subprocess.run(["mount", "--bind", folder, view]).returncode != 0:
            return None
        subprocess.run(["mount", "-o", "remount,ro,bind", view], check=True)
        s.cleanups.append(lambda: subprocess.run(["umount", "-l", view]))
        return view
    os.chmod(folder, 0o555)
    s.cleanups.append(lambda: os.chmod(folder, 0o755))
    return folder


def test_read_only_file_and_folder(s):
    folder = os.path.join(s.home, "data")
    os.makedirs(folder)
    path = os.path.join(folder, "base.db")
    # A real Tempiro database, made by a first run.
    main = harness.pass_first_start(s, path)
    main.key("Escape")
    assert s.wait_exit() == 0
    view = _read_only_view(s, folder)
    if view is None:
        print("skipped: cannot make a read-only view here")
        return
    expect_refused(s, os.path.join(view, "base.db"), "lecture seule")


def test_locked_exclusively(s):
    path = os.path.join(s.home, "locked.db")
    make_database(path)
    holder = subprocess.Popen([sys.executable, "-c",
        "import sqlite3,sys\n"
        "c=sqlite3.connect(sys.argv[1], isolation_level=None)\n"
        "c.execute('BEGIN EXCLUSIVE')\nprint('held', flush=True)\nsys.stdin.read()\n", path],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    holder.stdout.readline()
    try:
        t0 = time.time()
        expect_refused(s, path, "verrouillée par un autre programme")
        # Said at once: the message was shown (and logged) within a second
        # of the start, GTK's own start-up included.
        shown = os.stat(s.dialog_log).st_mtime
        print(f"locked database told after {shown - t0:.2f} s")
        assert shown - t0 < 1.0, shown - t0
    finally:
        holder.stdin.close()  # it lets go and ends
        holder.wait(10)


def amber_pixels(s, geometry, name):
    """Pixels of the status message's amber in the window: while the main
    loop waits on the database, the tree cannot be read (nor the window's
    place asked through it), only the screen."""
    return sum(1 for p in s.pixels(s.screenshot(name), *geometry)
               if p[0] >= 180 and 0.6 * p[0] <= p[1] <= 0.8 * p[0] and p[2] <= 0.4 * p[0])


def test_a_lock_during_work_is_waited_for_and_told(s):
    """Another program holds the database for four seconds while the user
    mutes the melody: Tempiro waits, says so on the information line, and
    the setting is written once the lock is gone."""
    main = harness.pass_first_start(s)
    main.wait_display(lambda d: d.get("Information", "") and "Base" not in d["Information"],
                      what="the display at rest")
    geometry = main.geometry()
    before = amber_pixels(s, geometry, "before-lock")
    holder = subprocess.Popen([sys.executable, "-c",
        "import sqlite3,sys,time\n"
        "c=sqlite3.connect(sys.argv[1], isolation_level=None)\n"
        "c.execute('BEGIN EXCLUSIVE')\nprint('held', flush=True)\ntime.sleep(4)\n"
        "c.execute('COMMIT')\n", s.database],
        stdout=subprocess.PIPE)
    holder.stdout.readline()
    try:
        # The key goes in without waiting for the program, which is busy
        # with the write it asks for (the accessibility bridge holds the
        # key's delivery until the program has handled it).
        main.focus()
        press = subprocess.Popen(["xdotool", "key", "m"], env=s.env())
        # After a second of waiting, the display says so (painted by hand,
        # the main loop being busy with the write).
        harness.wait_for(lambda: amber_pixels(s, geometry, "during-lock") > before + 150,
                         timeout=3, what="the wait told on the information line")
        assert holder.wait(10) == 0
        press.wait(10)
    finally:
        if holder.poll() is None:
            holder.kill()
    main.wait_display(lambda d: d.get("Information", "").startswith("Mélodie d'agitation coupée"),
                      what="the mute done once the lock was gone")
    assert s.query("SELECT setting_value FROM settings WHERE setting_key = 'mute_melody'") == \
        [("1",)], "the setting was written after the wait"
    main.key("Escape")
    assert s.wait_exit() == 0


if __name__ == "__main__":
    harness.run([test_damaged_and_truncated, test_read_only_file_and_folder,
                 test_locked_exclusively, test_a_lock_during_work_is_waited_for_and_told])
