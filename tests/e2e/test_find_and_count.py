"""Finding a film the way people type it, lists sorted as people count, the
decimal comma in every window, and the times reached from the main window:
D opens the times, C imports a file, whose report wraps and scrolls."""
import os
import re

import harness
from harness import wait_for

TIMES = "Temps de développement"
WIZARD = "Nouveau scénario : assistant"
EDITOR = "Nouveau scénario"
MANAGER = "Gestion des scénarios"
CORRECTION = "Corriger le temps de développement"
ADMIN = "Administration de la base"
TOOLS = "Outils"
CHOOSER = "Importer un CSV de temps de développement"

# A number written with a decimal point: "20.5", "0.79"; not "1.2.3" nor a
# file's path.
STRAY = re.compile(r"(?<![\d.])\d+\.\d+(?![\d.])")


def stray_points(texts):
    return [t for t in texts if STRAY.search(t) and "/" not in t]


def cells(lst, column, rows):
    t = lst.table
    return [harness.name(t.getAccessibleAt(r, column)) for r in range(rows)]


def first_number(text):
    m = re.search(r"\d+(?:,\d+)?", text)
    return float(m.group(0).replace(",", ".")) if m else float("inf")


def click_header(s, lst, column):
    header = lst.table.getColumnHeader(column)
    harness.click(s, header)


def test_the_times_find_trix_and_sort_by_iso(s):
    main = harness.pass_first_start(s)
    main.key("d")
    tm = s.wait_window(TIMES)
    lines = tm.list(TIMES)
    total = wait_for(lambda: lines.row_count() > 1000 and lines.row_count(), what="every line")
    tm.fill("Filtre", "trix")
    found = wait_for(lambda: (lambda n: n if 0 < n < total else None)(lines.row_count()),
                     what="the Tri-X lines")
    films = set(cells(lines, 1, found))
    assert films == {"Kodak Tri-X 400", "Kodak Tri-X 320"}, films
    s.screenshot("search-trix")

    # A click on the ISO header: numbers in number order, 200 before 1600.
    click_header(s, lines, 3)

    def sorted_by_iso():
        isos = cells(lines, 3, lines.row_count())
        values = [first_number(i) for i in isos]
        return isos if values == sorted(values) and values[0] < values[-1] else None
    isos = wait_for(sorted_by_iso, what="the list sorted by ISO")
    assert isos.index("200") < isos.index("1600"), isos
    s.screenshot("sorted-by-iso")
    tm.key("Escape")
    s.wait_gone(tm)

    # Opened again in the same run, the list is still sorted by ISO.
    main.key("d")
    tm = s.wait_window(TIMES)
    lines = tm.list(TIMES)
    tm.fill("Filtre", "hp5+")
    wait_for(lambda: lines.row_count() > 0 and
             set(cells(lines, 1, lines.row_count())) == {"Ilford HP5 Plus"}, what="HP5 Plus")
    isos = [first_number(i) for i in cells(lines, 3, lines.row_count())]
    assert isos == sorted(isos), isos
    tm.key("Escape")
    s.wait_gone(tm)
    main.key("Escape")
    assert s.wait_exit() == 0


def choose_file(s, path):
    """The file chosen in the chooser's list, as a click on it does, then
    Ouvrir. The chooser opens in the database's folder, where the test put
    the file."""
    chooser = s.wait_window(CHOOSER)
    # The list's name cells tell no name to the tree; its size column does,
    # and the test's files differ in size.
    size = f"{os.path.getsize(path)} bytes"
    files = wait_for(lambda: [harness.List(a) for a in chooser.find_all(None, showing=False)
                              if harness.role(a) in harness.LIST_ROLES], what="the file list")[0]

    def listed():
        for r in range(files.row_count()):
            if size in files.row(r):
                return r + 1
        return None
    row = wait_for(listed, what="the file listed") - 1
    files.select(row)
    button = chooser.button("Ouvrir")
    wait_for(lambda: harness.has_state(button, harness.atspi().STATE_SENSITIVE),
             what="the file accepted")
    chooser.press("Ouvrir")
    s.wait_gone(chooser)


def test_c_imports_a_file_and_the_report_wraps(s):
    main = harness.pass_first_start(s)
    name = ("Temps-de-developpement_Kodak-D-76_Tri-X_HP5-Plus_Delta-400_FP4-Plus_export-du-"
            "classeur-de-la-chambre-noire_2024_version-finale-corrigee-et-relue.csv")
    path = os.path.join(s.data_folder, name)
    long_film = "Ilford HP5 Plus " + "tres-longue-note-de-la-fiche-" * 8
    with open(path, "w", encoding="utf-8") as f:
        f.write("Carnet de la chambre noire;;;;\n;;;;\n"
                "Révélateur;Film;Dilution;ISO;Temps;Température\n"
                "Labo de Jean;Kodak Tri-X 400;stock;400;6 3/4;20\n"
                ";;1+1;400;9 3/4;20\n"
                ";Ilford HP5 Plus;stock;400;7½;20,5\n"
                ";;;;;\n"
                f";{long_film};stock;400;25:99;20\n")
    main.key("c")
    choose_file(s, path)
    prompt = s.question("Importer un CSV")
    prompt.key("Return")  # the file's name as the developer: the file names its own
    report = s.question("Import terminé")
    text = s.dialogs()[-1][1]
    assert text.startswith("3 temps importés pour « Labo de Jean » : Kodak Tri-X 400 (2), Ilford "
                           "HP5 Plus (1)."), text
    assert "en-tête lu ligne 3" in text, text
    assert "révélateur vide repris de la ligne du dessus (cellules fusionnées)" in text, text
    assert "temps illisible (25:99)" in text, text
    s.screenshot("import-report-long-line")
    # The report fits the screen: its lines wrap instead of widening it.
    x, y, w, h = report.geometry()
    assert w <= s.display.size[0], (w, s.display.size)
    report.key("Return")
    s.wait_gone(report)
    assert s.query("SELECT COUNT(*) FROM dev_times t JOIN developers d ON d.id = t.developer_id "
                   "WHERE d.name = 'Labo de Jean' AND t.source_file = ?", (name,)) == [(3,)]

    # A file refused whole names itself, however long its name.
    refused = os.path.join(s.data_folder, name.replace(".csv", "-deux-colonnes-de-temps.csv"))
    with open(refused, "w", encoding="utf-8") as f:
        f.write("Film;Temps;Durée;Temp\nHP5;9;8;20\n")
    main.key("c")
    choose_file(s, refused)
    s.question("Importer un CSV").key("Return")
    failure = s.question("Import impossible")
    text = s.dialogs()[-1][1]
    assert refused in text and "deux colonnes pour le temps" in text, text
    s.screenshot("import-report-long-file-name")
    x, y, w, h = failure.geometry()
    assert w <= s.display.size[0], (w, s.display.size)
    failure.key("Return")
    s.wait_gone(failure)
    main.key("Escape")
    assert s.wait_exit() == 0


TYPED = ("21.5", "29.5")  # what the test types with a point, as a user may


def look(s, window, what, seen):
    """The labels and the entries of a window, kept by what they are, for
    the check (but for the texts the test typed itself)."""
    texts = window.labels()
    seen[what] = texts
    entries = [harness.text_of(a) for a in window.find_all("text")]
    seen[what + " (champs)"] = [t for t in entries if t not in TYPED]
    return texts


def test_every_window_writes_the_decimal_comma(s):
    main = harness.pass_first_start(s)
    seen = {"affichage": main.display()["lines"]}

    main.key("t")
    tools = s.wait_window(TOOLS)
    for tab in [harness.name(t) for t in tools.find_all("page tab")]:
        tools.tab(tab)
        look(s, tools, "outils " + tab, seen)
    tools.key("Escape")
    s.wait_gone(tools)

    # The wizard on a line, its bath typed with a point: shown with a comma.
    main.key("w")
    wiz = s.wait_window(WIZARD)
    look(s, wiz, "assistant 1", seen)
    wiz.press("Suivant >")
    developer = wiz.combo("Révélateur")
    harness.choose(developer, harness.combo_items(developer).index("Kodak XTOL"))
    wiz.fill("Filtre film", "Tri-X 400")
    lst = wiz.list("Temps publiés")
    row = harness.row_with(lst, ["Kodak Tri-X 400", "1+1", "400", "20 °C"])
    lst.select(row)
    wait_for(lambda: lst.selected() == [row], what="the line chosen")
    seen["assistant 2 lignes"] = [c for r in lst.rows() for c in r]
    look(s, wiz, "assistant 2", seen)
    wiz.press("Suivant >")
    # Past the published temperatures too: the coefficient per degree is told.
    for bath in ("29.5", "21.5"):
        before = wiz.labels()
        wiz.fill("Température du bain (°C)", bath)
        wait_for(lambda: wiz.labels() != before, what="the proposal at " + bath)
        look(s, wiz, "assistant 3 à " + bath, seen)
    s.screenshot("wizard-conditions-comma")
    wiz.press("Suivant >")
    look(s, wiz, "assistant 4", seen)
    wiz.press("Suivant >")
    look(s, wiz, "assistant 5", seen)
    wiz.press("Éditeur complet")
    editor = s.wait_window(EDITOR)
    look(s, editor, "éditeur", seen)
    editor.key("Escape")
    s.wait_gone(editor)

    main.key("g")
    manager = s.wait_window(MANAGER)
    look(s, manager, "gestion", seen)
    manager.key("Escape")
    s.wait_gone(manager)

    main.key("i")
    memo = wait_for(lambda: [w for w in s.windows() if not isinstance(w, harness.Main)],
                    what="the memo")[0]
    look(s, memo, "mémo", seen)
    memo.key("Escape")
    s.wait_gone(memo)

    main.key("d")
    tm = s.wait_window(TIMES)
    tm.fill("Filtre", "hp5 20,5")
    lines = tm.list(TIMES)
    wait_for(lambda: lines.row_count() > 0, what="the lines at 20,5 °C")
    lines.select(0)
    wait_for(lambda: harness.text_of(tm.entry("Température (°C)")) != "", what="the form")
    seen["temps lignes"] = [c for r in range(min(lines.row_count(), 20)) for c in lines.row(r)]
    seen["temps formulaire"] = [harness.text_of(tm.entry(n)) for n in
                                ("Température (°C)", "Temps", "Source")]
    look(s, tm, "temps", seen)
    tm.press("Corriger le temps...")
    correction = s.wait_window(CORRECTION)
    look(s, correction, "correction", seen)
    before = correction.labels()
    correction.fill("Température du bain (°C)", "29.5")
    wait_for(lambda: correction.labels() != before, what="the correction at 29,5 °C")
    look(s, correction, "correction à 29,5 °C", seen)
    correction.key("Escape")
    s.wait_gone(correction)
    tm.key("Escape")
    s.wait_gone(tm)

    main.key("a")
    prompt = s.question(ADMIN)
    prompt.type("CONFIRMERACCES")
    prompt.key("Return")
    admin = s.wait_window(ADMIN, pred=lambda w: w.find_all(None, "Lignes"))
    look(s, admin, "administration", seen)
    admin.key("Escape")
    s.wait_gone(admin)

    found = {what: stray_points(texts) for what, texts in seen.items()}
    found = {what: texts for what, texts in found.items() if texts}
    assert not found, found
    # The factors of the bath typed "21.5" are shown with a comma.
    assert [t for t in seen["assistant 3 à 21.5"] if re.search(r"×0,\d\d", t)], seen
    main.key("Escape")
    assert s.wait_exit() == 0


if __name__ == "__main__":
    harness.run([test_the_times_find_trix_and_sort_by_iso,
                 test_c_imports_a_file_and_the_report_wraps,
                 test_every_window_writes_the_decimal_comma])
