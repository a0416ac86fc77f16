"""A photographer's first evening: a scenario made with the wizard, found in
the timer, the manager and the memo, and its developer step run to the end.

The windows have fixed sizes, so their controls are reached by position
inside the window (GTK's default theme under Xvfb); every screen is saved."""
import os
import time

import harness
from harness import wait_for

WIZARD = "Nouveau scénario : assistant"
MANAGER = "Gestion des scénarios"


def geometry(s, window):
    """The window's size once it has settled."""
    last = None
    for _ in range(30):
        out = s.xdo("getwindowgeometry", window)
        w, h = out[out.index("Geometry:") + 1].split("x")
        size = (int(w), int(h))
        if size == last:
            return size
        last = size
        time.sleep(0.2)
    return last


def click(s, window, x, y, times=1):
    s.xdo("mousemove", "--window", window, str(x), str(y))
    time.sleep(0.1)
    s.xdo("click", "--repeat", str(times), "--delay", "80", "1")
    time.sleep(0.4)


def retype(s, window, x, y, text):
    """Replaces the text of the entry at (x, y)."""
    click(s, window, x, y, times=3)
    s.xdo("key", "--clearmodifiers", "ctrl+a")
    s.xdo("type", "--delay", "30", text)
    time.sleep(0.3)


def wait_window(s, name):
    return s.wait_windows(1, name=name)[-1]


def seed(s):
    """The reference data the first evening needs, as another part of the
    program will import it: one developer, two films, a few published
    times (one of 20 s, short enough to run) and two sequences."""
    con = s.db()
    con.execute("INSERT INTO developers (name) VALUES ('Ilford ID-11')")
    for film in ("HP5 Plus", "FP4 Plus"):
        con.execute("INSERT INTO films (name) VALUES (?)", (film,))
    lines = [("HP5 Plus", "1+1", "400", 20, 780), ("HP5 Plus", "Stock", "400", 20, 450),
             ("FP4 Plus", "Stock", "125", 20, 20)]
    for film, dilution, iso, temp, sec in lines:
        con.execute("INSERT INTO dev_times (film_id, developer_id, dilution, iso, temperature_c, "
                    "duration_sec) SELECT f.id, d.id, ?, ?, ?, ? FROM films f, developers d "
                    "WHERE f.name = ? AND d.name = 'Ilford ID-11'",
                    (dilution, iso, temp, sec, film))
    sequences = [("Arrêt + Fixateur simple + Rinçage 10 min", 1,
                  [("Bain d'arrêt", 30, (1, 0, 0, 0, 0)), ("Fixateur", 300, (2, 60, 60, 10, 0)),
                   ("Rinçage", 600, (0, 0, 0, 0, 0))]),
                 ("Arrêt + Fixateur double (2 x 3 min) + Rinçage 10 min", 2,
                  [("Bain d'arrêt", 30, (1, 0, 0, 0, 0)), ("Fixateur 1", 180, (2, 60, 60, 10, 0)),
                   ("Fixateur 2", 180, (2, 60, 60, 10, 0)), ("Rinçage", 600, (0, 0, 0, 0, 0))])]
    for name, order, steps in sequences:
        cur = con.execute("INSERT INTO sequences (name, sort_order) VALUES (?, ?)", (name, order))
        for pos, (label, sec, plan) in enumerate(steps, 1):
            con.execute("INSERT INTO sequence_steps (sequence_id, position, label, duration_sec, "
                        "agit_mode, agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", (cur.lastrowid, pos, label, sec, *plan))
    # Shown again at the next start, which is the evening's first.
    con.execute("DELETE FROM settings WHERE setting_key = 'disclaimer_ack'")
    con.commit()
    con.close()


def without_starter_data(s):
    """An empty resources folder: the lists hold only the seeded lines."""
    empty = os.path.join(s.home, "no-csv")
    os.makedirs(empty, exist_ok=True)
    s.extra_args = ["csv=" + empty]


def test_first_evening(s):
    # The database is created by a first run, then given its reference data.
    without_starter_data(s)
    main = harness.pass_first_start(s)
    s.key(main, "Escape")
    assert s.wait_exit() == 0
    seed(s)
    main = harness.pass_first_start(s)

    # W: the wizard, black and white.
    s.key(main, "w")
    wiz = wait_window(s, WIZARD)
    assert geometry(s, wiz) == (660, 470), geometry(s, wiz)
    s.screenshot("wizard-0")
    click(s, wiz, 600, 444)  # Suivant >
    s.screenshot("wizard-1")
    click(s, wiz, 45, 164)  # FP4 Plus, Stock, 00:20
    click(s, wiz, 600, 444)
    s.screenshot("wizard-2")
    assert geometry(s, wiz) == (660, 470), geometry(s, wiz)
    retype(s, wiz, 263, 99, "22")
    click(s, wiz, 283, 135)  # the dilution entry, then the agitation choice
    s.xdo("key", "Tab")
    time.sleep(0.2)
    s.xdo("key", "Down")  # Rotative (Jobo, continue)
    time.sleep(0.5)
    s.screenshot("wizard-2-rotary")
    click(s, wiz, 600, 444)
    s.screenshot("wizard-3")
    click(s, wiz, 453, 101)  # the sequence choice opens
    s.xdo("key", "Down")
    s.xdo("key", "Return")
    time.sleep(0.4)
    click(s, wiz, 25, 274)  # Prémouillage de
    retype(s, wiz, 188, 274, "1")  # a bare number is minutes here
    s.screenshot("wizard-3-filled")
    click(s, wiz, 600, 444)
    s.screenshot("wizard-4")
    retype(s, wiz, 390, 101, "Premier FP4 du soir")
    click(s, wiz, 597, 444)  # Enregistrer
    s.wait_window_count(0, name=WIZARD)

    # The timer shows it, with the developer time corrected to 22 °C and rotary.
    rows = s.query("SELECT id, dev_time_id, sequence_id FROM developments WHERE name = ?",
                   ("Premier FP4 du soir",))
    assert len(rows) == 1, rows
    scenario, line, sequence = rows[0]
    assert sequence == 1
    assert s.query("SELECT dilution, temperature_c, duration_sec FROM dev_times WHERE id = ?",
                   (line,)) == [("Stock (rotatif)", 22.0, 15)]
    assert s.query("SELECT label, duration_sec, kind FROM steps WHERE development_id = ? "
                   "ORDER BY position", (scenario,)) == [
        ("Prémouillage", 60, 1), ("Révélateur Ilford ID-11 Stock (rotatif)", 15, 2)]
    assert s.query("SELECT setting_value FROM settings WHERE setting_key = "
                   "'selected_development_id'") == [(str(scenario),)]
    time.sleep(0.5)
    s.screenshot("timer")

    # G lists it.
    s.key(main, "g")
    manager = wait_window(s, MANAGER)
    assert geometry(s, manager) == (860, 560), geometry(s, manager)
    s.screenshot("manager")
    click(s, manager, 149, 458)  # Modifier...
    editor = wait_window(s, "Modifier le scénario")
    assert geometry(s, editor) == (980, 636), geometry(s, editor)
    s.screenshot("editor-film")
    click(s, editor, 104, 57)  # the "Suite" tab
    s.screenshot("editor-suite")
    # Untouched since it was composed: it closes without a question.
    s.key(editor, "Escape")
    s.wait_window_count(0, name="Modifier le scénario")
    s.key(manager, "Escape")
    s.wait_window_count(0, name=MANAGER)

    # I shows its memo.
    memo_title = "Mémo : Premier FP4 du soir"
    s.key(main, "i")
    memo = wait_window(s, memo_title)
    assert geometry(s, memo) == (640, 560), geometry(s, memo)
    s.screenshot("memo")
    s.key(memo, "Escape")
    s.wait_window_count(0, name=memo_title)

    # The developer step runs to its end while the memo is open: the
    # countdown, its cues and the display go on behind it.
    s.key(main, "Down", "space")
    wait_for(lambda: s.query("SELECT running_index FROM run_state") == [(1,)], timeout=15,
             what="the developer step counting down")
    s.key(main, "i")
    memo = wait_window(s, memo_title)
    time.sleep(2)
    s.screenshot("memo-during-countdown")
    wait_for(lambda: s.query("SELECT chem_kind FROM run_log WHERE scenario_id = ?",
                             (scenario,)) == [("developer",)], timeout=30,
             what="the developer step finished")
    assert s.query("SELECT memo_films, memo_last_sec FROM developments WHERE id = ?",
                   (scenario,)) == [(1, 15)]
    time.sleep(0.5)
    s.screenshot("memo-after-countdown")
    s.key(memo, "Escape")
    s.wait_window_count(0, name=memo_title)
    s.key(main, "i")
    memo = wait_window(s, memo_title)
    s.screenshot("memo-one-film")
    s.key(memo, "Escape")
    s.wait_window_count(0, name=memo_title)

    s.key(main, "Escape")
    assert s.wait_exit() == 0


def test_retouched_steps_survive_a_refused_change(s):
    without_starter_data(s)
    main = harness.pass_first_start(s)
    s.key(main, "Escape")
    assert s.wait_exit() == 0
    seed(s)
    con = s.db()
    con.execute("INSERT OR REPLACE INTO settings (setting_key, setting_value) "
                "VALUES ('new_expert', '1')")
    con.commit()
    con.close()
    main = harness.pass_first_start(s)

    # The wizard's process path goes straight to the sequence page.
    s.key(main, "w")
    wiz = wait_window(s, WIZARD)
    click(s, wiz, 25, 168)  # Un procédé complet
    click(s, wiz, 600, 444)
    s.screenshot("wizard-3-process")
    click(s, wiz, 52, 444)  # Annuler
    s.wait_window_count(0, name=WIZARD)

    # N opens the full editor directly.
    s.key(main, "n")
    editor = wait_window(s, "Nouveau scénario")
    assert geometry(s, editor) == (980, 636), geometry(s, editor)
    click(s, editor, 43, 190)  # FP4 Plus, Stock, 00:20
    s.screenshot("editor-new")
    click(s, editor, 104, 57)  # "Suite"
    click(s, editor, 100, 208)  # the developer step
    retype(s, editor, 538, 364, "00:25")
    click(s, editor, 628, 364)  # Modifier
    s.screenshot("editor-retouched")

    # Another sequence would lose the retouch: the question is closed with
    # Escape, which counts as Cancel and puts the first sequence back.
    click(s, editor, 336, 128)
    s.xdo("key", "Down")
    s.xdo("key", "Return")
    question = wait_window(s, "Séquence modifiée")
    s.screenshot("hand-edit-warning")
    s.key(question, "Escape")
    s.wait_window_count(0, name="Séquence modifiée")
    s.screenshot("editor-reverted")

    click(s, editor, 832, 579)  # Créer et charger
    s.wait_window_count(0, name="Nouveau scénario")
    rows = s.query("SELECT id, sequence_id FROM developments WHERE name = ?",
                   ("FP4 Plus - Ilford ID-11 Stock - 125 - 20 °C",))
    assert len(rows) == 1 and rows[0][1] == 1, rows
    assert s.query("SELECT label, duration_sec, kind FROM steps WHERE development_id = ?",
                   (rows[0][0],)) == [("Révélateur Ilford ID-11 Stock", 25, 2)]
    s.screenshot("timer-after-editor")
    s.key(main, "Escape")
    assert s.wait_exit() == 0


if __name__ == "__main__":
    harness.run([test_first_evening, test_retouched_steps_survive_a_refused_change])
