"""The start-up import report: shown after the first-start disclaimer, never
under it, naming each refused line; a mistyped csv= folder is reported."""
import glob
import os
import shutil

import harness

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "times")
REPORT_TITLE = "Import des fichiers CSV"


def test_report_after_the_disclaimer(s):
    folder = os.path.join(s.home, "mes csv")
    os.makedirs(folder)
    for f in glob.glob(os.path.join(FIXTURES, "*.csv")):
        shutil.copy(f, folder)
    s.extra_args = ["csv=" + folder]
    s.start()
    disclaimer = s.question()  # over the main window
    assert disclaimer.message().startswith("Bienvenue."), disclaimer.message()
    assert [t for t, _ in s.dialogs()] == [harness.TITLE], "the disclaimer comes first, alone"
    disclaimer.key("Return")
    report = s.question(REPORT_TITLE)
    s.screenshot("import-report")
    assert [t for t, _ in s.dialogs()] == [harness.TITLE, REPORT_TITLE]
    text = s.dialogs()[-1][1]
    # Past a screenful the report scrolls: its text is the one label.
    assert report.message() == text, (report.message(), text)
    assert text.startswith("Dossier : " + folder)
    assert "Tableur Windows-1252.csv : 5 temps ajouté(s)" in text
    assert "ligne 7 : « Ilford Delta 100;1+9;100;25:99;20 » : temps illisible (25:99)." in text
    assert ("Temps par format et temps seul.csv : fichier non importé : une colonne de temps et "
            "des colonnes de temps par format") in text
    # A chart by format: one line per format; a spreadsheet's layout, said.
    assert "Formats 35mm et 120.csv : 4 temps ajouté(s)" in text
    assert "en-tête lu ligne 4 : les lignes au-dessus (titre, notes) sont ignorées." in text
    report.key("Return")
    s.wait_gone(report)
    # 7’30 from the Windows-1252 spreadsheet is 7 min 30 s, nothing else.
    assert s.query("SELECT t.duration_sec FROM dev_times t JOIN films f ON f.id = t.film_id "
                   "JOIN developers d ON d.id = t.developer_id "
                   "WHERE f.name = 'Ilford HP5+' AND d.name = 'Tableur Windows-1252'") == [(450,)]
    main = s.only_main()
    main.key("Escape")
    assert s.wait_exit() == 0


def test_a_mistyped_csv_folder_is_reported(s):
    missing = os.path.join(s.home, "csvv")
    s.extra_args = ["csv=" + missing]
    s.start()
    s.question().key("Return")  # the disclaimer
    report = s.question(REPORT_TITLE)
    text = report.message()
    assert text.startswith("Dossier des fichiers CSV introuvable :\n" + missing), text
    assert s.dialogs()[-1] == (REPORT_TITLE, text)
    s.screenshot("missing-csv-folder")
    report.key("Return")
    s.wait_gone(report)
    main = s.only_main()
    main.key("Escape")
    assert s.wait_exit() == 0


if __name__ == "__main__":
    harness.run([test_report_after_the_disclaimer, test_a_mistyped_csv_folder_is_reported])
