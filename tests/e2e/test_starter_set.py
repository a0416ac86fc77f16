"""The makers' published times on a fresh HOME: the whole starter set at the
first start, nothing more at the second, and the source of a time where the
user picks or trusts it."""
import os
import time

import harness
from test_first_evening import click, geometry, retype, wait_window

WIZARD = "Nouveau scénario : assistant"
EDITOR = "Nouveau scénario"
TIMES = "Temps de développement"
CORRECTION = "Corriger le temps de développement"


def starter_lines(s):
    """Data lines of the development-time files beside the binary."""
    folder = os.path.join(os.path.dirname(s.args.binary), "resources", "csv")
    lines, files = 0, 0
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".csv"):
            continue
        files += 1
        if name in ("Suites.csv", "Coefficients.csv"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            lines += sum(1 for line in f.read().splitlines()[1:] if line.strip())
    return lines, files


def test_first_start_imports_every_line_once(s):
    lines, files = starter_lines(s)
    main = harness.pass_first_start(s)
    assert s.query("SELECT COUNT(*) FROM dev_times") == [(lines,)]
    assert s.query("SELECT COUNT(*) FROM dev_times WHERE source = '' OR user_modified <> 0") == [(0,)]
    # Every file was imported whole: none is left to try again.
    assert s.query("SELECT COUNT(*), SUM(imported) FROM csv_imports") == [(files, lines)]
    before = s.query("SELECT file_name, imported_at FROM csv_imports ORDER BY file_name")
    s.key(main, "Escape")
    assert s.wait_exit() == 0

    time.sleep(1.1)  # a second import would write a later date
    s.start()
    ids = s.wait_windows(1)
    time.sleep(1.0)
    s.key(ids[0], "Escape")
    assert s.wait_exit() == 0
    assert s.query("SELECT file_name, imported_at FROM csv_imports ORDER BY file_name") == before
    assert s.query("SELECT COUNT(*) FROM dev_times") == [(lines,)]


def pick_id11_tri_x(s, tm):
    """In the time manager: the filter, then the line Ilford ID-11, Kodak
    Tri-X 400, 1+1, 400, 20 °C selected from the keyboard, by its row."""
    retype(s, tm, 317, 26, "Tri-X 400")
    time.sleep(0.8)
    row = harness.row_of_line(
        s, "WHERE f.name LIKE ?1 OR d.name LIKE ?1 ORDER BY d.name, f.name, t.dilution, "
        "t.temperature_c", ("%Tri-X 400%",), "Ilford ID-11", "Kodak Tri-X 400", "1+1", "400", 20)
    s.key(tm, "Tab")  # from the filter to the list
    harness.select_row(s, tm, row)


def test_sources_where_a_time_is_picked(s):
    main = harness.pass_first_start(s)
    # The wizard's choice of line: Kodak T-MAX Developer, T-MAX 400.
    s.key(main, "w")
    wiz = wait_window(s, WIZARD)
    click(s, wiz, 600, 444)  # Suivant >
    s.xdo("mousemove", "--window", wiz, "150", "101")
    for _ in range(17):  # the wheel walks the developer list
        s.xdo("click", "5")
        time.sleep(0.05)
    time.sleep(0.5)
    retype(s, wiz, 450, 101, "T-MAX 400")
    s.key(wiz, "Tab")  # from the filter to the list of lines
    harness.select_row(s, wiz, 0)
    s.screenshot("starter-wizard-line")

    # The time manager, from the full editor.
    click(s, wiz, 247, 444)  # Éditeur complet
    editor = wait_window(s, EDITOR)
    geometry(s, editor)
    click(s, editor, 564, 129)  # Gérer les temps...
    tm = wait_window(s, TIMES)
    assert geometry(s, tm) == (940, 640)
    pick_id11_tri_x(s, tm)
    s.screenshot("starter-time-manager")

    # The correction dialog shows the source under the published time.
    click(s, tm, 89, 612)  # Corriger le temps...
    dialog = wait_window(s, CORRECTION)
    s.screenshot("starter-correction")
    s.key(dialog, "Escape")
    s.wait_window_count(0, name=CORRECTION)

    # Changing the published time makes the line the user's.
    # From the list, Tab walks the form: developer and film (an entry and its
    # button each), dilution, ISO, temperature, then the time, whose text it
    # selects; two more reach "Modifier" past "Ajouter".
    pick_id11_tri_x(s, tm)
    s.key(tm, *(["Tab"] * 8))
    s.xdo("type", "--delay", "30", "11:30")
    s.key(tm, "Tab", "Tab", "space")  # Modifier
    time.sleep(0.5)
    s.screenshot("starter-time-manager-modified")
    rows = s.query("SELECT t.duration_sec, t.source, t.user_modified FROM dev_times t "
                   "JOIN films f ON f.id = t.film_id JOIN developers d ON d.id = t.developer_id "
                   "WHERE d.name = 'Ilford ID-11' AND f.name = 'Kodak Tri-X 400' AND "
                   "t.dilution = '1+1' AND t.iso = '400' AND t.temperature_c = 20")
    assert rows == [(690, "modifié par vous, d'après : Ilford, PERCEPTOL, ID-11 and MICROPHEN "
                          "Film Developers Technical Information, juin 2010", 1)], rows
    s.key(tm, "Escape")
    s.wait_window_count(0, name=TIMES)


if __name__ == "__main__":
    harness.run([test_first_start_imports_every_line_once, test_sources_where_a_time_is_picked])
