"""A photographer's first evening: a scenario made with the wizard, found in
the timer, the manager and the memo, and its developer step run to the end.

Controls are found by their names in the accessibility tree and pressed
or filled there; every screen is saved for a person to look at."""
import os

import harness
from harness import wait_for

WIZARD = "Nouveau scénario : assistant"
MANAGER = "Gestion des scénarios"


def choose_item(combo, prefix):
    """The drop-down list's first item that starts with prefix."""
    items = harness.combo_items(combo)
    hits = [i for i, t in enumerate(items) if t.startswith(prefix)]
    assert hits, (prefix, items)
    harness.choose(combo, hits[0])
    return items[hits[0]]


def chooser_row(window, film, dilution, iso, temperature):
    """The row of a line in the chooser of the wizard and the editor, read
    from the list itself."""
    return harness.row_with(window.list("Temps publiés"), [film, dilution, iso, temperature])


def pick_line(s, window, row):
    """A line of the list of published times selected, as a click on it."""
    lines = window.list("Temps publiés")
    wait_for(lambda: lines.row_count() > row, what="the lines listed")
    lines.select(row)
    wait_for(lambda: lines.selected() == [row], what=f"line {row} selected")
    return lines.row(row)


def next_page(wiz, heading_before=None):
    """Suivant >, and the next page shown."""
    before = wiz.labels()[0]
    wiz.press("Suivant >")
    wait_for(lambda: wiz.labels()[0] != before, what="the next page")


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
    main.key("Escape")
    assert s.wait_exit() == 0
    seed(s)
    main = harness.pass_first_start(s)

    # W: the wizard, black and white.
    main.key("w")
    wiz = s.wait_window(WIZARD)
    assert wiz.settled_size() == (660, 650), wiz.size()
    s.screenshot("wizard-0")
    next_page(wiz)
    s.screenshot("wizard-1")
    assert pick_line(s, wiz, chooser_row(wiz, "FP4 Plus", "Stock", "125", "20 °C"))[:2] == \
        ["FP4 Plus", "Stock"]
    next_page(wiz)
    s.screenshot("wizard-2")
    assert wiz.size() == (660, 650), wiz.size()
    wiz.fill("Température du bain (°C)", "22")
    assert choose_item(wiz.combo("Agitation"), "Rotative") == "Rotative (Jobo, continue)"
    # The proposal follows at once.
    wait_for(lambda: [t for t in wiz.labels() if "00:15" in t], what="the proposed 00:15")
    s.screenshot("wizard-2-rotary")
    next_page(wiz)
    s.screenshot("wizard-3")
    choose_item(wiz.combo("Suite"), "Arrêt + Fixateur simple")
    wiz.press("Prémouillage de", "check box")
    wiz.fill("Durée du prémouillage", "1")  # a bare number is minutes here
    s.screenshot("wizard-3-filled")
    next_page(wiz)
    s.screenshot("wizard-4")
    wiz.fill("Nom du scénario", "Premier FP4 du soir")
    summary = [r[0] for r in wiz.list("Étapes du scénario").rows()]
    assert summary == ["01:00   Prémouillage   [Aucune]",
                       "00:15   Révélateur Ilford ID-11 Stock (rotatif)   [Continue]",
                       "00:30   Bain d'arrêt   [Continue]",
                       "05:00   Fixateur   [60 s au début, puis 10 s toutes les 60 s]",
                       "10:00   Rinçage   [Aucune]"], summary
    wiz.press("Enregistrer")
    # The seeded lines are printed at 20 °C only: 22 °C is beyond the tables.
    q = s.question("Hors des tables")
    assert "22 °C alors que les fiches de ce révélateur ne publient que 20 °C" in q.message(), \
        q.message()
    q.key("alt+o")  # _Oui
    s.wait_gone(wiz)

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
    d = main.wait_display(lambda d: d["Scénario"] == "Premier FP4 du soir", what="the new scenario")
    assert d["Étapes"] == ["01. Prémouillage  01:00  (sélectionnée)",
                           "02. Révélateur Ilford ID-11 Stock (rotatif)  00:15  agit.",
                           "03. Bain d'arrêt  00:30  agit.", "04. Fixateur  05:00  agit.",
                           "05. Rinçage  10:00"], d["Étapes"]
    s.screenshot("timer")

    # G lists it.
    main.key("g")
    manager = s.wait_window(MANAGER)
    assert manager.settled_size() == (860, 560), manager.size()
    assert "Premier FP4 du soir" in [r[0] for r in manager.list("Scénarios").rows()]
    s.screenshot("manager")
    manager.press("Modifier...")
    editor = s.wait_window("Modifier le scénario")
    assert editor.settled_size() == (980, 636), editor.size()
    s.screenshot("editor-film")
    editor.tab("Suite")
    s.screenshot("editor-suite")
    # Untouched since it was composed: it closes without a question.
    editor.key("Escape")
    s.wait_gone(editor)
    manager.key("Escape")
    s.wait_gone(manager)

    # I shows its memo.
    memo_title = "Mémo : Premier FP4 du soir"
    main.key("i")
    memo = s.wait_window(memo_title)
    assert memo.settled_size() == (640, 560), memo.size()
    s.screenshot("memo")
    memo.key("Escape")
    s.wait_gone(memo)

    # The developer step runs to its end while the memo is open: the
    # countdown, its cues and the display go on behind it.
    main.key("Down", "space")
    wait_for(lambda: s.query("SELECT running_index FROM run_state") == [(1,)], timeout=15,
             what="the developer step counting down")
    main.key("i")
    memo = s.wait_window(memo_title)
    wait_for(lambda: [t for t in memo.labels()
                      if t.startswith("Révélateur Ilford ID-11 Stock (rotatif) : 00:1")],
             what="the memo's countdown line")
    s.screenshot("memo-during-countdown")
    wait_for(lambda: s.query("SELECT chem_kind FROM run_log WHERE scenario_id = ?",
                             (scenario,)) == [("developer",)], timeout=30,
             what="the developer step finished")
    assert s.query("SELECT memo_films, memo_last_sec FROM developments WHERE id = ?",
                   (scenario,)) == [(1, 15)]
    # Nothing runs any more: the memo's countdown line goes.
    wait_for(lambda: not [t for t in memo.labels() if t.startswith("Révélateur")],
             what="the memo's countdown line gone")
    main.wait_display(lambda d: d["État"] == "PRÊT" and "Bain d'arrêt" in d["Étape sélectionnée"],
                      what="the next step selected")
    s.screenshot("memo-after-countdown")
    memo.key("Escape")
    s.wait_gone(memo)
    main.key("i")
    memo = s.wait_window(memo_title)
    assert "Films développés : 1" in memo.labels(), memo.labels()
    s.screenshot("memo-one-film")
    memo.key("Escape")
    s.wait_gone(memo)

    # A run held (a step paused, steps done, a correction): Escape asks,
    # "Non" by default; Oui quits.
    main.key("Escape")
    q = s.question()
    assert q.message().startswith("Une séance est en cours : "), q.message()
    q.key("alt+o")
    assert s.wait_exit() == 0


def test_retouched_steps_survive_a_refused_change(s):
    without_starter_data(s)
    main = harness.pass_first_start(s)
    main.key("Escape")
    assert s.wait_exit() == 0
    seed(s)
    con = s.db()
    con.execute("INSERT OR REPLACE INTO settings (setting_key, setting_value) "
                "VALUES ('new_expert', '1')")
    con.commit()
    con.close()
    main = harness.pass_first_start(s)

    # The wizard's process path goes straight to the sequence page.
    main.key("w")
    wiz = s.wait_window(WIZARD)
    wiz.press("Un procédé complet : couleur (C-41, E-6, RA-4) ou bain unique", "radio button")
    next_page(wiz)
    wait_for(lambda: wiz.find_all("combo box", "Suite"), what="the sequence page")
    s.screenshot("wizard-3-process")
    wiz.press("Annuler")
    s.wait_gone(wiz)

    # N opens the full editor directly.
    main.key("n")
    editor = s.wait_window("Nouveau scénario")
    assert editor.settled_size() == (980, 636), editor.size()
    pick_line(s, editor, chooser_row(editor, "FP4 Plus", "Stock", "125", "20 °C"))
    s.screenshot("editor-new")
    editor.tab("Suite")
    steps = editor.list("Séquence du scénario")
    rows = wait_for(lambda: [i for i, r in enumerate(steps.rows()) if r[0].startswith("Révélateur")],
                    what="the developer step listed")
    steps.select(rows[0])
    editor.fill("Durée mm:ss", "00:25")
    editor.press("Modifier")
    wait_for(lambda: steps.rows()[rows[0]][1] == "00:25", what="the retouched time listed")
    s.screenshot("editor-retouched")

    # Another sequence would lose the retouch: the question is closed with
    # Escape, which counts as Cancel and puts the first sequence back.
    sequence = editor.combo("Suite")
    first = harness.combo_active(sequence)
    assert first.startswith("Arrêt + Fixateur simple"), first
    # From the keyboard: the question it asks holds the change until answered.
    harness.choose_by_keys(editor, sequence, harness.combo_items(sequence).index(first) + 1)
    question = s.wait_window("Séquence modifiée")
    s.screenshot("hand-edit-warning")
    question.key("Escape")
    s.wait_gone(question)
    wait_for(lambda: steps.rows()[rows[0]][1] == "00:25", what="the retouch kept")
    assert harness.combo_active(sequence) == first
    s.screenshot("editor-reverted")

    editor.press("Créer et charger")
    s.wait_gone(editor)
    rows = s.query("SELECT id, sequence_id FROM developments WHERE name = ?",
                   ("FP4 Plus - Ilford ID-11 Stock - 125 - 20 °C",))
    assert len(rows) == 1 and rows[0][1] == 1, rows
    assert s.query("SELECT label, duration_sec, kind FROM steps WHERE development_id = ?",
                   (rows[0][0],)) == [("Révélateur Ilford ID-11 Stock", 25, 2)]
    main.wait_display(lambda d: d["Scénario"] == "FP4 Plus - Ilford ID-11 Stock - 125 - 20 °C",
                      what="the new scenario loaded")
    s.screenshot("timer-after-editor")
    main.key("Escape")
    assert s.wait_exit() == 0


if __name__ == "__main__":
    harness.run([test_first_evening, test_retouched_steps_survive_a_refused_change])
