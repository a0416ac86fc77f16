"""The administration window: its confirmation word, browsing a table and
changing a row, which the main display shows once the window is closed."""
import time

import harness
from harness import wait_for

ADMIN = "Administration de la base"


def geometry(s, window):
    out = s.xdo("getwindowgeometry", window, check=False)
    return out[out.index("Geometry:") + 1] if "Geometry:" in out else ""


def admin_window(s):
    """The 1110 x 626 window, not the prompt of the same title."""
    for w in s.windows(ADMIN):
        if geometry(s, w) == "1110x626":
            return w
    return None


def answer_prompt(s, main, word):
    s.key(main, "a")
    prompt = s.wait_windows(1, name=ADMIN)[-1]
    s.type_text(prompt, word)
    s.key(prompt, "Return")


def click(s, window, x, y, count=1):
    s.xdo("mousemove", "--window", window, str(x), str(y))
    time.sleep(0.1)
    s.xdo("click", "--repeat", str(count), "--delay", "80", "1")


def test_a_wrong_word_opens_nothing(s):
    main = harness.pass_first_start(s)
    answer_prompt(s, main, "confirmeracces!")
    s.wait_window_count(0, name=ADMIN)
    time.sleep(0.5)
    s.screenshot("wrong-word")
    assert s.proc.poll() is None
    s.key(main, "Escape")
    assert s.wait_exit() == 0


def test_modify_a_step_label_then_close(s):
    main = harness.pass_first_start(s)
    before = s.query("SELECT id, development_id, position, duration_sec, agit_mode, agit_init_sec, "
                     "agit_every_sec, agit_dur_sec, agit_mid_sec, kind FROM steps ORDER BY id")
    answer_prompt(s, main, "  confirmeracces ")
    admin = wait_for(lambda: admin_window(s), what="the administration window")
    time.sleep(0.5)
    s.screenshot("window")

    # The table choice has the focus: the last table is "steps".
    s.key(admin, "End")
    time.sleep(0.5)
    s.screenshot("steps")
    click(s, admin, 50, 117, count=2)  # the first row of the grid
    edit = s.wait_windows(1, name="Modifier une ligne - steps")[-1]
    assert geometry(s, edit) == "580x494", geometry(s, edit)  # 11 columns: 34 x 11 + 10 + 110
    s.screenshot("edit-dialog")

    click(s, edit, 380, 133)  # the label entry, fourth of the list
    s.key(edit, "ctrl+a")
    s.type_text(edit, "Révélateur maison")
    s.key(edit, "Return")
    s.wait_window_count(0, name="Modifier une ligne - steps")
    time.sleep(0.5)
    s.screenshot("modified")
    assert s.query("SELECT label FROM steps WHERE id = 1") == [("Révélateur maison",)]
    after = s.query("SELECT id, development_id, position, duration_sec, agit_mode, agit_init_sec, "
                    "agit_every_sec, agit_dur_sec, agit_mid_sec, kind FROM steps ORDER BY id")
    assert after == before, after

    # Annuler in the dialog changes nothing.
    click(s, admin, 50, 139, count=2)  # the second row
    edit = s.wait_windows(1, name="Modifier une ligne - steps")[-1]
    click(s, edit, 380, 133)
    s.key(edit, "ctrl+a")
    s.type_text(edit, "abandon")
    s.key(edit, "Escape")
    s.wait_window_count(0, name="Modifier une ligne - steps")
    assert s.query("SELECT label FROM steps WHERE id = 2") == [("Bain d'arrêt",)]

    s.key(admin, "Escape")
    s.wait_window_count(0, name=ADMIN)
    time.sleep(0.7)
    s.screenshot("main-after")  # the reloaded scenario shows the new label
    assert s.proc.poll() is None
    s.key(main, "Escape")
    assert s.wait_exit() == 0


if __name__ == "__main__":
    harness.run([test_a_wrong_word_opens_nothing, test_modify_a_step_label_then_close])
