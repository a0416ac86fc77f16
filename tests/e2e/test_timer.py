"""The timer driven from the keyboard: countdown, inhibitor, sound, crash resume."""
import calendar
import os
import re
import struct
import time

import harness
from harness import wait_for

INHIBIT_ARGS = ["--what=idle:sleep", "--who=Tempiro", "--why=Developpement", "--mode=block",
                "sleep", "10800"]


def run_state(s):
    return s.query("SELECT development_id, selected_index, running_index, end_epoch FROM run_state")


def starts(s):
    return [l for l in s.inhibitors() if l[0] == "start"]


def stops(s):
    return [l for l in s.inhibitors() if l[0] == "stop"]


def local_now():
    """The program's wall clock: local calendar time read as UTC."""
    return calendar.timegm(time.localtime())


def test_space_starts_inhibitor_and_pause_kills_it(s):
    main = harness.pass_first_start(s)
    s.screenshot("ready")
    s.key(main, "space")
    wait_for(lambda: len(starts(s)) == 1, what="one inhibitor")
    assert starts(s)[0][2:] == INHIBIT_ARGS, starts(s)
    time.sleep(1.5)
    s.screenshot("running")
    state = run_state(s)
    assert state and state[0][2] == 0, state
    s.key(main, "space")  # pause
    wait_for(lambda: len(stops(s)) == 1, what="inhibitor killed")
    assert len(starts(s)) == 1
    state = run_state(s)
    assert state[0][2] == -1
    remaining = s.query("SELECT remaining_sec FROM run_steps WHERE position = 0")[0][0]
    assert 380 <= remaining < 390, remaining
    s.key(main, "Escape")
    assert s.wait_exit() == 0


def test_melody_sounds_during_the_initial_agitation(s):
    raw = os.path.join(s.home, "audio.raw")
    s.start(extra_env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw})
    ids = s.wait_windows(2)
    s.key(ids[-1], "Return")
    s.wait_window_count(1)
    main = s.windows()[0]
    time.sleep(1.0)
    silent_before = os.path.getsize(raw) if os.path.exists(raw) else 0
    s.key(main, "space")
    time.sleep(2.5)
    s.key(main, "space")
    s.key(main, "Escape")
    s.wait_exit()
    with open(raw, "rb") as f:
        f.seek(silent_before)
        data = f.read()
    samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
    loud = sum(1 for x in samples if abs(x) > 500)
    assert loud > 1000, f"only {loud} audible samples after Space"


def test_kill_during_countdown_then_resume(s):
    main = harness.pass_first_start(s)
    s.key(main, "space")
    wait_for(lambda: len(starts(s)) == 1, what="inhibitor")
    time.sleep(2.2)
    s.kill9()
    wait_for(lambda: len(stops(s)) == 1, what="the inhibitor ends with the killed program")
    state = run_state(s)
    assert state[0][2] == 0, state
    end_epoch = state[0][3]
    asked_before = len(s.dialogs())
    s.start()
    # The crashed run's fresh lock names a process that is gone: no lock
    # question, the resume is the only one.
    ids = s.wait_windows(2)  # main window and the resume question
    s.screenshot("resume-question")
    time.sleep(0.5)
    asked = s.dialogs()[asked_before:]
    assert len(asked) == 1, asked
    title, text = asked[0]
    assert title == harness.TITLE and text.startswith("Une session interrompue"), asked
    m = re.search(r"\(il reste (\d+):(\d+)\)", text)
    assert m, text
    left = int(m.group(1)) * 60 + int(m.group(2))
    assert abs(left - (end_epoch - local_now())) <= 2, (left, end_epoch - local_now(), text)
    s.key(ids[-1], "Return")  # Yes
    s.wait_window_count(1)
    wait_for(lambda: len(starts(s)) == 2, what="inhibitor after resume")
    state = run_state(s)
    assert state[0][2] == 0, state
    time.sleep(0.5)
    s.screenshot("resumed")
    remaining = s.query("SELECT remaining_sec FROM run_steps WHERE position = 0")[0][0]
    assert 380 <= remaining <= 388, remaining

    # Escape while counting down asks first; No keeps running.
    main = s.windows()[0]
    s.key(main, "Escape")
    ids = s.wait_windows(2)
    s.screenshot("quit-question")
    s.key(ids[-1], "Escape")
    s.wait_window_count(1)
    assert s.proc.poll() is None
    s.key(s.windows()[0], "Escape")
    ids = s.wait_windows(2)
    s.key(ids[-1], "alt+o")  # Oui: the default button is Non
    assert s.wait_exit() == 0
    assert run_state(s)[0][2] == 0, "a running countdown is kept for the next start"
    wait_for(lambda: len(stops(s)) >= 1, what="inhibitor stopped at exit")


def windows_of(s, proc):
    return s.xdo("search", "--all", "--onlyvisible", "--pid", str(proc.pid), "--name",
                 "^" + harness.TITLE + "$", check=False)


def test_a_second_instance_leaves_the_first_ones_countdown_alone(s):
    main_a = harness.pass_first_start(s)
    a = s.proc

    def stop_a():
        if a.poll() is None:
            a.kill()
            a.wait(5)
    s.cleanups.append(stop_a)

    asked = len(s.dialogs())
    b = s.start()
    wait_for(lambda: len(s.dialogs()) > asked, what="the lock question")
    text = s.dialogs()[asked][1]
    assert text.startswith("Cette base est déjà ouverte par un autre Tempiro en cours "
                           "d'exécution"), text
    assert "Gardelot" not in text
    wait_for(lambda: len(windows_of(s, b)) == 1, what="B's question")
    s.screenshot("second-instance-question")
    s.key(windows_of(s, b)[0], "Return")  # Oui
    wait_for(lambda: len(windows_of(s, b)) == 1 and len(s.dialogs()) == asked + 1,
             what="B's main window")
    time.sleep(0.5)
    main_b = windows_of(s, b)[0]

    s.key(main_a, "space")  # A counts down
    wait_for(lambda: [r for r in run_state(s) if r[2] == 0], what="A's countdown saved")
    before = s.query("SELECT running_index, end_epoch FROM run_state")
    s.key(main_b, "Escape")  # B quits normally
    assert s.wait_exit() == 0
    assert s.query("SELECT running_index, end_epoch FROM run_state") == before, \
        "B left A's saved countdown alone"
    assert os.path.exists(s.database + ".lock"), "B left the lock A relies on"
    assert a.poll() is None

    a.send_signal(9)  # A crashes
    a.wait(10)
    asked = len(s.dialogs())
    s.start()
    ids = s.wait_windows(2)  # main window and the resume question, nothing else
    time.sleep(0.5)
    new = s.dialogs()[asked:]
    assert len(new) == 1 and new[0][1].startswith("Une session interrompue"), new
    assert "Étape en cours : " in new[0][1] and "(il reste " in new[0][1], new
    s.key(ids[-1], "Return")  # Yes
    s.wait_window_count(1)
    wait_for(lambda: [r for r in run_state(s) if r[2] == 0], what="the resumed countdown")
    s.key(s.windows()[0], "Escape")
    ids = s.wait_windows(2)
    s.key(ids[-1], "alt+o")  # Oui: the default button is Non
    assert s.wait_exit() == 0


if __name__ == "__main__":
    harness.run([test_space_starts_inhibitor_and_pause_kills_it,
                 test_melody_sounds_during_the_initial_agitation,
                 test_kill_during_countdown_then_resume,
                 test_a_second_instance_leaves_the_first_ones_countdown_alone])
