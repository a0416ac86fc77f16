"""A key held a little too long, with the keyboard's auto-repeat on, never
answers the question it asked: the running developer keeps its end instant."""
import subprocess
import time

import harness
from harness import seconds, wait_for

RESET_Q = ("Un décompte est en cours sur cette étape, souhaitez-vous vraiment la "
           "réinitialiser ?")
QUIT_Q = ("Un décompte est en cours. Quitter quand même ?\n\nIl pourra être repris au "
          "prochain lancement.")
HOLD = 1.5  # seconds a key is held: well past the repeat delay below


def run_state(s):
    return s.query("SELECT running_index, end_epoch FROM run_state")[0]


def hold(s, window, key):
    """The key held down for HOLD seconds, the repeats it makes meanwhile
    sent by the server. The hold is the behaviour under test."""
    window.focus()
    s.xdo("keydown", key)
    harness.wait_until(time.monotonic() + HOLD)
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
    main.key("space")
    wait_for(lambda: run_state(s)[0] == 0, what="the developer running")
    running, end = run_state(s)

    for key, text in (("Return", RESET_Q), ("Escape", QUIT_Q)):
        hold(s, main, key)
        question = s.question()
        assert question.message() == text, question.message()
        assert len(questions(s, text)) == 1, s.dialogs()
        # The question waits for a fresh key: the repeats after it showed
        # went to it and answered nothing.
        assert len(s.windows()) == 2 and question.showing(), "the question waits for a fresh key"
        assert s.proc.poll() is None
        assert run_state(s) == (running, end), run_state(s)
        s.screenshot(key.lower() + "-held")
        # A fresh press answers, with the default button: Non.
        question.key(key)
        main = s.only_main()
        assert s.proc.poll() is None
        assert len(questions(s, text)) == 1, "the key that answered asked nothing more"
        assert run_state(s) == (running, end), run_state(s)
        assert main.display()["État"].startswith("AGITATION"), main.display()

    left = s.query("SELECT remaining_sec FROM run_steps WHERE position = 0")[0][0]
    assert 370 <= left <= 390, left
    # The display counts down to the end instant kept through both questions.
    now = int(time.time())  # a UTC instant, as stored
    assert abs(seconds(main.countdown()) - (end - now)) <= 2, (main.countdown(), end - now)
    s.screenshot("still-running")
    # Quitting is still one question away: Alt+O says Oui.
    main.key("Escape")
    s.question().key("alt+o")
    assert s.wait_exit() == 0
    after = run_state(s)
    assert after[0] == running and abs(after[1] - end) <= 1, ("kept for the next start", after, end)


if __name__ == "__main__":
    harness.run([test_held_return_then_escape_leave_the_developer_running])
