"""The disk full as a step ends, on the real program: the base on a small
file system (tmpfs, mounted as root), a 6 s developer step that ends while
no byte is left. The display says what waits, for as long as it waits; when
space is back the run_log row and the film counts are in the base. A pause
on the full disk is kept too, and quitting while it waits asks first."""
import errno
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import harness  # noqa: E402


def fill(path):
    """Writes until the file system has no byte left."""
    block = b"x" * 65536
    with open(path, "wb") as f:
        while True:
            try:
                f.write(block)
                f.flush()
            except OSError as e:
                if e.errno != errno.ENOSPC:
                    raise
                break
    # The last partial blocks too.
    with open(path, "ab", buffering=0) as f:
        for size in (4096, 512, 1):
            try:
                while True:
                    f.write(b"x" * size)
            except OSError:
                pass


def information(main):
    return main.display().get("Information", "")


def test_step_end_on_a_full_disk(s):
    if os.geteuid() != 0:
        print("skipped: not root, no small file system to fill")
        return
    small = os.path.join(s.home, "small")
    os.makedirs(small)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=24m", "tmpfs", small]).returncode != 0:
        print("skipped: cannot mount a tmpfs here")
        return
    s.cleanups.append(lambda: subprocess.run(["umount", "-l", small]))
    base = os.path.join(small, "Tempiro.db")
    filler = os.path.join(small, "filler")

    main = harness.pass_first_start(s, base)
    main.key("Escape")
    assert s.wait_exit() == 0
    con = s.db(base)
    con.execute("UPDATE steps SET duration_sec = 6 WHERE kind = 2")
    dev = con.execute("SELECT id FROM developments").fetchone()[0]
    con.commit()
    con.close()

    s.start(base)
    main = s.only_main()
    main.key("space")
    harness.wait_for(lambda: s.query("SELECT running_index FROM run_state", path=base) == [(0,)],
                     what="the countdown saved")
    fill(filler)
    # The end of the step, on the full disk: said, lastingly.
    warning = "Pas encore enregistré (disque plein) : la fin de « Révélateur » et l'état du décompte"
    harness.wait_for(lambda: information(main).startswith(warning), timeout=20,
                     what="the warning of the step end that waits")
    s.screenshot("step-end-waits")
    assert s.query("SELECT COUNT(*) FROM run_log", path=base) == [(0,)]
    harness.wait_until(time.monotonic() + 6)
    assert information(main).startswith(warning), "the warning stays while it waits"

    # Space back: written within a retry, and the warning goes.
    os.remove(filler)
    harness.wait_for(lambda: s.query("SELECT COUNT(*) FROM run_log", path=base) == [(1,)],
                     timeout=15, what="the run_log row once space is back")
    assert s.query("SELECT memo_films FROM developments WHERE id = ?", (dev,),
                   path=base) == [(1,)]
    harness.wait_for(lambda: not information(main).startswith("Pas encore"), what="no warning")
    s.screenshot("written")

    # A pause on the full disk, then Escape: the question says what waits.
    main.key("space")  # the stop bath
    harness.wait_for(lambda: s.query("SELECT running_index FROM run_state", path=base) == [(1,)],
                     what="the stop bath running")
    harness.wait_until(time.monotonic() + 2)
    fill(filler)
    main.key("space")  # paused, not saved
    harness.wait_for(lambda: "l'état du décompte" in information(main), what="the pause waits")
    main.key("Escape")
    q = s.question()
    text = q.message()
    s.screenshot("quit-question")
    assert text.startswith("Une séance est en cours : l'étape « Bain d'arrêt » est en pause"), text
    assert "Quitter quand même ?\n\nPas encore enregistré (disque plein) : l'état du décompte." \
        in text, text
    q.key("Escape")  # No: stay
    s.wait_gone(q)
    os.remove(filler)
    harness.wait_for(lambda: s.query("SELECT running_index FROM run_state", path=base) == [(-1,)],
                     timeout=15, what="the pause written")
    paused = s.query("SELECT remaining_sec FROM run_steps WHERE position = 1", path=base)[0][0]
    assert 0 < paused < 30, paused
    harness.quit_held_run(s, main)
    assert s.query("PRAGMA integrity_check", path=base) == [("ok",)]
    assert not os.path.exists(base + ".pending")


if __name__ == "__main__":
    harness.run([test_step_end_on_a_full_disk])
