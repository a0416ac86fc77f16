"""The timer driven from the keyboard: countdown, inhibitor, sound, crash resume."""
import os
import re
import struct
import time

import harness
from harness import seconds, wait_for

INHIBIT_ARGS = ["--what=idle:sleep", "--who=Tempiro", "--why=Developpement", "--mode=block",
                "sleep", "10800"]
RESUME = "Une session interrompue"


def run_state(s):
    return s.query("SELECT development_id, selected_index, running_index, end_epoch FROM run_state")


def starts(s):
    return [l for l in s.inhibitors() if l[0] == "start"]


def stops(s):
    return [l for l in s.inhibitors() if l[0] == "stop"]


def local_now():
    """The program's wall clock: a UTC instant, whole seconds."""
    return int(time.time())


def counted_down(main, at_most):
    """The display once the selected step shows at_most (mm:ss) or less."""
    return main.wait_display(lambda d: d.get("Décompte") and seconds(d["Décompte"]) <= seconds(at_most),
                             timeout=15, what="the countdown at " + at_most)


def test_space_starts_inhibitor_and_pause_kills_it(s):
    main = harness.pass_first_start(s)
    assert main.display()["État"] == "PRÊT", main.display()
    s.screenshot("ready")
    main.key("space")
    wait_for(lambda: len(starts(s)) == 1, what="one inhibitor")
    assert starts(s)[0][2:] == INHIBIT_ARGS, starts(s)
    counted_down(main, "06:29")
    s.screenshot("running")
    state = run_state(s)
    assert state and state[0][2] == 0, state
    main.key("space")  # pause
    wait_for(lambda: len(stops(s)) == 1, what="inhibitor killed")
    assert len(starts(s)) == 1
    wait_for(lambda: run_state(s)[0][2] == -1, what="the pause saved")
    remaining = s.query("SELECT remaining_sec FROM run_steps WHERE position = 0")[0][0]
    assert 380 <= remaining < 390, remaining
    # The display says so, with the time kept.
    d = main.wait_display(lambda d: d["État"] == "EN PAUSE", what="EN PAUSE")
    assert seconds(d["Décompte"]) == remaining, (d, remaining)
    assert d["Étapes"][0].endswith("pause  (sélectionnée)"), d
    harness.quit_held_run(s, main)


def loud_samples(path, offset):
    """Samples above -36 dBFS in what SDL's disk output wrote (the mix is in
    32-bit floating point)."""
    try:
        with open(path, "rb") as f:
            f.seek(offset - offset % 4)
            data = f.read()
    except FileNotFoundError:
        return 0
    samples = struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4])
    return sum(1 for x in samples if abs(x) > 0.015)


def test_melody_sounds_during_the_initial_agitation(s):
    raw = os.path.join(s.home, "audio.raw")
    s.start(extra_env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw})
    s.question().key("Return")
    main = s.only_main()
    silent_before = os.path.getsize(raw) if os.path.exists(raw) else 0
    assert loud_samples(raw, 0) == 0, "nothing sounds before Space"
    main.key("space")
    main.wait_display(lambda d: d["État"].startswith("AGITATION"), what="the agitation")
    # The melody is written to the file as it plays.
    wait_for(lambda: loud_samples(raw, silent_before) > 1000, timeout=10,
             what="the melody in the audio file")
    main.key("space")
    harness.quit_held_run(s, main)


def test_kill_during_countdown_then_resume(s):
    main = harness.pass_first_start(s)
    main.key("space")
    wait_for(lambda: len(starts(s)) == 1, what="inhibitor")
    counted_down(main, "06:28")
    s.kill9()
    wait_for(lambda: len(stops(s)) == 1, what="the inhibitor ends with the killed program")
    state = run_state(s)
    assert state[0][2] == 0, state
    end_epoch = state[0][3]
    asked_before = len(s.dialogs())
    s.start()
    # The crashed run's fresh lock names a process that is gone: no lock
    # question, the resume is the only one.
    q = s.question()
    s.main()
    s.screenshot("resume-question")
    text = q.message()
    assert s.dialogs()[asked_before:] == [(harness.TITLE, text)], (s.dialogs(), text)
    assert text.startswith(RESUME), text
    m = re.search(r"\(il reste (\d+):(\d+)\)", text)
    assert m, text
    left = int(m.group(1)) * 60 + int(m.group(2))
    assert abs(left - (end_epoch - local_now())) <= 2, (left, end_epoch - local_now(), text)
    q.key("Return")  # Yes
    main = s.only_main()
    wait_for(lambda: len(starts(s)) == 2, what="inhibitor after resume")
    state = run_state(s)
    assert state[0][2] == 0, state
    d = main.wait_display(lambda d: d["État"].startswith(("AGITATION", "EN COURS")),
                          what="the resumed countdown")
    assert abs(seconds(d["Décompte"]) - (end_epoch - local_now())) <= 2, d
    s.screenshot("resumed")
    remaining = s.query("SELECT remaining_sec FROM run_steps WHERE position = 0")[0][0]
    assert 380 <= remaining <= 388, remaining

    # Escape while counting down asks first; No keeps running.
    main.key("Escape")
    q = s.question()
    assert q.message().startswith("Un décompte est en cours. Quitter quand même ?"), q.message()
    s.screenshot("quit-question")
    q.key("Escape")
    main = s.only_main()
    assert s.proc.poll() is None
    main.key("Escape")
    s.question().key("alt+o")  # Oui: the default button is Non
    assert s.wait_exit() == 0
    assert run_state(s)[0][2] == 0, "a running countdown is kept for the next start"
    wait_for(lambda: len(stops(s)) >= 1, what="inhibitor stopped at exit")


def test_a_second_instance_leaves_the_first_ones_countdown_alone(s):
    main_a = harness.pass_first_start(s)
    a = s.proc

    asked = len(s.dialogs())
    b = s.start()
    q = s.question(proc=b)
    text = q.message()
    assert text.startswith("Cette base est déjà ouverte par un autre Tempiro en cours "
                           "d'exécution"), text
    assert "Gardelot" not in text
    assert s.dialogs()[asked:] == [(harness.TITLE, text)], s.dialogs()
    s.screenshot("second-instance-question")
    q.key("Return")  # Oui
    main_b = s.only_main(proc=b)

    main_a.key("space")  # A counts down
    wait_for(lambda: [r for r in run_state(s) if r[2] == 0], what="A's countdown saved")
    before = s.query("SELECT running_index, end_epoch FROM run_state")
    main_b.key("Escape")  # B quits normally
    assert s.wait_exit() == 0
    assert s.query("SELECT running_index, end_epoch FROM run_state") == before, \
        "B left A's saved countdown alone"
    assert os.path.exists(s.database + ".lock"), "B left the lock A relies on"
    assert a.poll() is None
    assert main_a.display()["État"].startswith("AGITATION"), "A still counts down"

    s.kill9(a)  # A crashes
    asked = len(s.dialogs())
    s.start()
    q = s.question()  # the resume question, nothing else
    text = q.message()
    assert s.dialogs()[asked:] == [(harness.TITLE, text)], s.dialogs()
    assert text.startswith(RESUME), text
    assert "Étape en cours : " in text and "(il reste " in text, text
    q.key("Return")  # Yes
    main = s.only_main()
    wait_for(lambda: [r for r in run_state(s) if r[2] == 0], what="the resumed countdown")
    main.key("Escape")
    s.question().key("alt+o")  # Oui: the default button is Non
    assert s.wait_exit() == 0


if __name__ == "__main__":
    harness.run([test_space_starts_inhibitor_and_pause_kills_it,
                 test_melody_sounds_during_the_initial_agitation,
                 test_kill_during_countdown_then_resume,
                 test_a_second_instance_leaves_the_first_ones_countdown_alone])
