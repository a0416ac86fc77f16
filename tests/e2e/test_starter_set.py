"""The makers' published times on a fresh HOME: the whole starter set at the
first start, nothing more at the second, and the source of a time where the
user picks or trusts it."""
import os
import time

import harness
from harness import wait_for
from test_first_evening import next_page, pick_line

WIZARD = "Nouveau scénario : assistant"
EDITOR = "Nouveau scénario"
TIMES = "Temps de développement"
CORRECTION = "Corriger le temps de développement"
ID11_SOURCE = ("Ilford, PERCEPTOL, ID-11 and MICROPHEN Film Developers Technical Information, "
               "juin 2010")


def starter_lines(s):
    """Data lines of the development-time files beside the binary."""
    folder = os.path.join(os.path.dirname(s.args.binary), "resources", "csv")
    lines, files = 0, 0
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".csv"):
            continue
        files += 1
        if name in ("Suites.csv", "Coefficients.csv", "Bains.csv"):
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
    main.key("Escape")
    assert s.wait_exit() == 0

    # A second import would write a later date: the clock passes a second.
    first_second = int(time.time())
    wait_for(lambda: int(time.time()) > first_second, what="the next second")
    s.start()
    main = s.only_main()
    main.key("Escape")
    assert s.wait_exit() == 0
    assert s.query("SELECT file_name, imported_at FROM csv_imports ORDER BY file_name") == before
    assert s.query("SELECT COUNT(*) FROM dev_times") == [(lines,)]


def pick_id11_tri_x(s, tm):
    """In the time manager: the filter, then the line Ilford ID-11, Kodak
    Tri-X 400, 1+1, 400, 20 °C selected, by its row."""
    tm.fill("Filtre", "Tri-X 400")
    lines = tm.list(TIMES)
    row = harness.row_with(lines, ["Ilford ID-11", "Kodak Tri-X 400", "1+1", "400", "20 °C"])
    wait_for(lambda: lines.row_count() > row and lines.row(row)[:2] == ["Ilford ID-11",
                                                                          "Kodak Tri-X 400"],
             what="the Tri-X lines listed")
    lines.select(row)
    wait_for(lambda: harness.text_of(tm.entry("Dilution")) == "1+1", what="the line in the form")


def test_sources_where_a_time_is_picked(s):
    main = harness.pass_first_start(s)
    # The wizard's choice of line: Kodak T-MAX Developer, T-MAX 400.
    main.key("w")
    wiz = s.wait_window(WIZARD)
    next_page(wiz)
    developer = wiz.combo("Révélateur")
    harness.choose(developer, harness.combo_items(developer).index("Kodak T-MAX Developer"))
    wiz.fill("Filtre film", "T-MAX 400")
    assert pick_line(s, wiz, 0)[0] == "Kodak T-MAX 400"
    # The line's source is told under the list.
    wait_for(lambda: [t for t in wiz.labels() if "Kodak" in t and "Source" in t],
             what="the source of the line")
    s.screenshot("starter-wizard-line")

    # The time manager, from the full editor.
    wiz.press("Éditeur complet")
    editor = s.wait_window(EDITOR)
    editor.press("Gérer les temps...")
    tm = s.wait_window(TIMES)
    assert tm.settled_size() == (940, 640), tm.size()
    pick_id11_tri_x(s, tm)
    # The sheet, then the file and the day it was imported from.
    source = harness.text_of(tm.entry("Source"))
    assert source.startswith(ID11_SOURCE + " (fichier « Ilford ID-11.csv », importé le "), source
    s.screenshot("starter-time-manager")

    # The correction dialog shows the source under the published time.
    tm.press("Corriger le temps...")
    dialog = s.wait_window(CORRECTION)
    assert [t for t in dialog.labels() if ID11_SOURCE in t], dialog.labels()
    s.screenshot("starter-correction")
    dialog.key("Escape")
    s.wait_gone(dialog)

    # Changing the published time makes the line the user's.
    pick_id11_tri_x(s, tm)
    tm.fill("Temps", "11:30")
    tm.press("Modifier")
    modified = "modifié par vous, d'après : " + ID11_SOURCE
    wait_for(lambda: harness.text_of(tm.entry("Source")) == modified, what="the source retold")
    s.screenshot("starter-time-manager-modified")
    rows = s.query("SELECT t.duration_sec, t.source, t.user_modified FROM dev_times t "
                   "JOIN films f ON f.id = t.film_id JOIN developers d ON d.id = t.developer_id "
                   "WHERE d.name = 'Ilford ID-11' AND f.name = 'Kodak Tri-X 400' AND "
                   "t.dilution = '1+1' AND t.iso = '400' AND t.temperature_c = 20")
    assert rows == [(690, modified, 1)], rows
    tm.key("Escape")
    s.wait_gone(tm)


if __name__ == "__main__":
    harness.run([test_first_start_imports_every_line_once, test_sources_where_a_time_is_picked])
