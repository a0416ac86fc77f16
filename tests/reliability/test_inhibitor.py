"""A wake inhibitor that is missing, exits at once or ignores SIGTERM: the
countdown goes on, no zombie is left, the program exits cleanly."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import harness  # noqa: E402


def children(pid):
    """(pid, state) of the processes whose parent is pid."""
    return [(child, state) for child, (parent, state) in harness._parents().items()
            if parent == pid]


def cmdline(pid):
    """The command line of a process, empty when it ended meanwhile."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().decode(errors="replace")
    except OSError:
        return ""


def remaining(s):
    return s.query("SELECT remaining_sec FROM run_steps WHERE position = 0")[0][0]


def exercise(s, name):
    main = harness.pass_first_start(s)
    main.key("space")
    # About three seconds of countdown, as the display shows it.
    main.wait_display(lambda d: harness.seconds(d["Décompte"]) <= 387, timeout=15,
                      what="three seconds counted down")
    state = s.query("SELECT running_index FROM run_state")
    assert state == [(0,)], f"{name}: the countdown runs"
    s.screenshot(name + "-running")
    main.key("space")  # pause: the inhibitor is stopped
    main.wait_display(lambda d: d["État"] == "EN PAUSE", what="the pause")
    harness.wait_for(lambda: s.query("SELECT running_index FROM run_state") == [(-1,)],
                     what="the pause saved")
    left = remaining(s)
    assert 385 <= left <= 388, f"{name}: {left} s left after about 3 s"
    # Whatever the inhibitor did, the program reaps it.
    harness.wait_for(lambda: not [c for c in children(s.proc.pid) if c[1] == "Z"],
                     what=f"{name}: no zombie")
    main.key("space")  # and once more, to stop it through the exit path
    main.wait_display(lambda d: d["État"].startswith("AGITATION"), what="running again")
    main.key("Escape")
    s.question().key("alt+o")  # Oui: the default button is Non
    assert s.wait_exit() == 0, f"{name}: clean exit"
    # The inhibitor that ignores TERM is killed on the way out.
    harness.wait_for(lambda: not [p for p in os.listdir("/proc")
                                  if p.isdigit() and s.fakebin in cmdline(p)],
                     what=f"{name}: no inhibitor process left")


def test_missing_inhibitor(s):
    os.remove(os.path.join(s.fakebin, "systemd-inhibit"))
    s.program_env["PATH"] = s.fakebin  # nothing else: no systemd-inhibit anywhere
    exercise(s, "missing")


def test_inhibitor_that_exits_at_once(s):
    s.write_fake_inhibitor("#!/bin/sh\nexit 0\n")
    exercise(s, "exits")


def test_inhibitor_that_ignores_term(s):
    s.write_fake_inhibitor("#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 0.1; done\n")
    exercise(s, "ignores-term")


if __name__ == "__main__":
    harness.run([test_missing_inhibitor, test_inhibitor_that_exits_at_once,
                 test_inhibitor_that_ignores_term])
