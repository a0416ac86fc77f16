"""A key held a little too long, with the keyboard's auto-repeat on, never
answers the question it asked: the running developer keeps its end instant."""
import subprocess
import time

import harness
from harness import wait_for

RESET_Q = ("Un décompte est en cours sur cette étape, souhaitez-vous vraiment la "
           "réinitialiser ?")
QUIT_Q = ("Un décompte est en cours. Quitter quand même ?\n\nIl pourra être repris au "
          "prochain lancement.")


def run_state(s):
    return s.query("SELECT running_index, end_epoch FROM run_state")[0]


def hold(s, window, key, seconds=1.5):
    s.xdo("windowfocus", "--sync", window, check=False)
    time.sleep(0.05)
    s.xdo("keydown", key)
    time.sleep(seconds)
    s.xdo("keyup", key)


def questions(s, text):
    return [d for d in s.dialogs() if d == (harness.TITLE, text)]


def test_held_return_then_escape_leave_the_developer_running(s):
    subprocess.run(["xset", "r", "on"], env=s.env(), check=True)
    subprocess.run(["xset", "r", "rate", "500", "30"], env=s.env(), check=True)
    q = subprocess.run(["xset", "q"], env=s.env(), capture_output=True, text=True).stdout
    # The delay and rate set above are the ones in force: the display keeps
    # them (harness.Display), the held keys below repeat after 0.5 s.
    assert "auto repeat:  on" in q and "auto repeat delay:  500    repeat rate:  30" in q, q
    main = harness.pass_first_start(s)
    s.key(main, "space")
    wait_for(lambda: run_state(s)[0] == 0, what="the developer running")
    running, end = run_state(s)

    for key, text in (("Return", RESET_Q), ("Escape", QUIT_Q)):
        hold(s, main, key)
        ids = s.wait_windows(2)
        time.sleep(0.5)
        assert len(questions(s, text)) == 1, s.dialogs()
        assert len(s.windows()) == 2, "the question waits for a fresh key"
        assert s.proc.poll() is None
        assert run_state(s) == (running, end), run_state(s)
        s.screenshot(key.lower() + "-held")
        # A fresh press answers, with the default button: Non.
        question = [w for w in ids if w != main][0]
        s.key(question, key)
        s.wait_window_count(1)
        time.sleep(0.5)
        assert s.proc.poll() is None
        assert len(questions(s, text)) == 1, "the key that answered asked nothing more"
        assert run_state(s) == (running, end), run_state(s)

    left = s.query("SELECT remaining_sec FROM run_steps WHERE position = 0")[0][0]
    assert 370 <= left <= 390, left
    s.screenshot("still-running")
    # Quitting is still one question away: Alt+O says Oui.
    s.key(main, "Escape")
    ids = s.wait_windows(2)
    s.key([w for w in ids if w != main][0], "alt+o")
    assert s.wait_exit() == 0
    after = run_state(s)
    assert after[0] == running and abs(after[1] - end) <= 1, ("kept for the next start", after, end)


if __name__ == "__main__":
    harness.run([test_held_return_then_escape_leave_the_developer_running])
