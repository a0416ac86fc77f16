"""The administration window: its confirmation word, browsing a table and
changing a row, which the main display shows once the window is closed."""
import harness
from harness import wait_for

ADMIN = "Administration de la base"
EDIT = "Modifier une ligne - steps"


def answer_prompt(s, main, word):
    main.key("a")
    prompt = s.question(ADMIN)
    prompt.type(word)
    prompt.key("Return")
    s.wait_gone(prompt)


def admin_window(s):
    """The window, not the prompt of the same title."""
    return s.wait_window(ADMIN, pred=lambda w: w.find_all(None, "Lignes"))


def test_a_wrong_word_opens_nothing(s):
    main = harness.pass_first_start(s)
    answer_prompt(s, main, "confirmeracces!")
    s.wait_no_window(ADMIN)
    main.wait_display(lambda d: d.get("Information"), what="the information line")
    s.screenshot("wrong-word")
    assert s.proc.poll() is None
    assert not [w for w in s.windows() if w.name == ADMIN]
    main.key("Escape")
    assert s.wait_exit() == 0


def edit_row(s, grid, row, text, key, look=None):
    """Opens a row with a double click, types its label, closes with key."""
    harness.click(s, grid.table.getAccessibleAt(row, 0))
    s.xdo("click", "1")  # the second click of the double click
    edit = s.wait_window(EDIT)
    if look:
        look(edit)
    label = edit.entry("label")
    harness.click(s, label)
    edit.key("ctrl+a")
    edit.type(text)
    wait_for(lambda: harness.text_of(label) == text, what="the label typed")
    edit.key(key)
    s.wait_gone(edit)
    return edit


def test_modify_a_step_label_then_close(s):
    main = harness.pass_first_start(s)
    before = s.query("SELECT id, development_id, position, duration_sec, agit_mode, agit_init_sec, "
                     "agit_every_sec, agit_dur_sec, agit_mid_sec, kind FROM steps ORDER BY id")
    answer_prompt(s, main, "  confirmeracces ")
    admin = admin_window(s)
    assert admin.settled_size() == (1110, 626), admin.size()
    s.screenshot("window")

    # The table choice has the focus: the last table is "steps".
    admin.key("End")
    grid = admin.list("Lignes")
    wait_for(lambda: harness.combo_active(admin.combo("Table")) == "steps", what="the steps table")
    wait_for(lambda: grid.row_count() == len(before), what="the steps listed")
    s.screenshot("steps")
    assert grid.rows()[0][3] == "Révélateur", grid.rows()[0]

    def look(edit):
        # 11 columns: 34 x 11 + 10 + 110.
        assert edit.settled_size() == (580, 494), edit.size()
        s.screenshot("edit-dialog")
    edit_row(s, grid, 0, "Révélateur maison", "Return", look)
    wait_for(lambda: s.query("SELECT label FROM steps WHERE id = 1") == [("Révélateur maison",)],
             what="the label stored")
    wait_for(lambda: grid.rows()[0][3] == "Révélateur maison", what="the grid shows it")
    s.screenshot("modified")
    after = s.query("SELECT id, development_id, position, duration_sec, agit_mode, agit_init_sec, "
                    "agit_every_sec, agit_dur_sec, agit_mid_sec, kind FROM steps ORDER BY id")
    assert after == before, after

    # Annuler in the dialog (Escape) changes nothing.
    edit_row(s, grid, 1, "abandon", "Escape")
    assert s.query("SELECT label FROM steps WHERE id = 2") == [("Bain d'arrêt",)]
    assert grid.rows()[1][3] == "Bain d'arrêt", grid.rows()[1]

    admin.key("Escape")
    s.wait_gone(admin)
    # The reloaded scenario shows the new label.
    d = main.wait_display(lambda d: d["Étapes"][0].startswith("01. Révélateur maison"),
                          what="the new label on the display")
    assert d["Étape sélectionnée"] == "Révélateur maison", d
    s.screenshot("main-after")
    assert s.proc.poll() is None
    main.key("Escape")
    assert s.wait_exit() == 0


if __name__ == "__main__":
    harness.run([test_a_wrong_word_opens_nothing, test_modify_a_step_label_then_close])
