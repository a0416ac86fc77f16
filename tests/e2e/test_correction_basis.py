"""The proposed time and what it rests on, on the shipped starter set: the
wizard's conditions page and the correction dialog for Kodak XTOL with
Tri-X 400 at 1+1, EI 400 (Kodak F-4017 publishes 18, 20, 21, 22 and 24 °C):
24 °C is a published line, 23 °C is interpolated, 29 °C extrapolated. A
scenario made at 23 °C runs the log-linear time between 22 and 24 °C.

Controls are reached by position inside the fixed-size windows, the lines
of a list by their row in the database's order and the keyboard; every
screen is saved for a person to look at."""
import math
import time

import harness
from test_first_evening import click, retype, wait_window

WIZARD = "Nouveau scénario : assistant"
EDITOR = "^Nouveau scénario$"
CORRECTION = "Corriger le temps de développement"
XTOL_INDEX = 19  # in the alphabetical developer list of the starter set


def choose_xtol_tri_x(s, window, combo, entry, tabs_to_list):
    """The developer choice, the film filter and the line 1+1, 400, 20 °C,
    reached from the filter by Tab and picked by its row in the list."""
    click(s, window, *combo)
    for _ in range(XTOL_INDEX):
        s.xdo("key", "Down")
    s.xdo("key", "Return")
    time.sleep(0.5)
    retype(s, window, *entry, "Tri-X 400")
    time.sleep(0.5)
    developer = s.query("SELECT id FROM developers WHERE name = 'Kodak XTOL'")[0][0]
    row = harness.row_of_line(
        s, "WHERE t.developer_id = ? AND f.name LIKE ? ORDER BY f.name, t.dilution, "
        "t.temperature_c", (developer, "%Tri-X 400%"), "Kodak XTOL", "Kodak Tri-X 400", "1+1",
        "400", 20)
    s.key(window, *(["Tab"] * tabs_to_list))
    harness.select_row(s, window, row)


def test_correction_basis(s):
    main = harness.pass_first_start(s)
    names = [r[0] for r in s.query("SELECT name FROM developers ORDER BY name COLLATE NOCASE")]
    assert names[XTOL_INDEX] == "Kodak XTOL", names

    s.key(main, "w")
    wiz = wait_window(s, WIZARD)
    click(s, wiz, 600, 444)  # Suivant >
    choose_xtol_tri_x(s, wiz, (200, 101), (450, 101), 1)
    s.screenshot("wizard-line")
    click(s, wiz, 600, 444)
    for temp, case in (("24", "published"), ("29", "extrapolated"), ("23", "interpolated")):
        retype(s, wiz, 263, 99, temp)
        time.sleep(0.5)
        s.screenshot("wizard-conditions-" + case)
    click(s, wiz, 600, 444)  # the sequence page
    click(s, wiz, 600, 444)  # the summary
    retype(s, wiz, 390, 101, "Tri-X XTOL 23")
    click(s, wiz, 597, 444)  # Enregistrer
    s.wait_window_count(0, name=WIZARD)

    rows = s.query("SELECT s.duration_sec, t.temperature_c, t.dilution FROM developments d "
                   "JOIN steps s ON s.development_id = d.id AND s.kind = 2 "
                   "JOIN dev_times t ON t.id = d.dev_time_id WHERE d.name = 'Tri-X XTOL 23'")
    assert rows, "the scenario was not created"
    seconds, temperature, dilution = rows[0]
    assert seconds == round(math.sqrt(480 * 435)), rows  # 8:00 at 22 °C, 7:15 at 24 °C
    assert (temperature, dilution) == (23, "1+1"), rows

    # The same line in the correction dialog, from the full editor.
    s.key(main, "w")
    wiz = wait_window(s, WIZARD)
    click(s, wiz, 240, 444)  # Éditeur complet
    editor = wait_window(s, EDITOR)
    choose_xtol_tri_x(s, editor, (255, 95), (206, 129), 3)  # past the two buttons
    click(s, editor, 90, 466)  # Corriger le temps...
    dialog = wait_window(s, CORRECTION)
    for temp, case in (("24", "published"), ("23", "interpolated"), ("29", "extrapolated")):
        retype(s, dialog, 244, 100, temp)
        time.sleep(0.5)
        s.screenshot("correction-" + case)
    s.key(dialog, "Escape")
    s.wait_window_count(0, name=CORRECTION)
    s.key(editor, "Escape")


if __name__ == "__main__":
    harness.run([test_correction_basis])
