"""The bottles on the shelf, on the real program: a bottle of Kodak XTOL
stock and one of Ilford Rapid Fixer mixed in the bottle window (B), the
fixer's clearing test, six films run through the developer step, then the
seventh's time and basis (+15 %, Kodak J-109) and, once the litre is spent,
the warning and the question before the film goes in. The bottle window and
the warning are saved by day and by night for a person to look at."""
import re

import harness
from harness import seconds, wait_for

BOTTLES = "Bouteilles"
DEVELOPER = "Révélateur Kodak XTOL stock"


def prepare(s):
    """A scenario on the shipped line Kodak XTOL stock, Tri-X 400 at 20 °C,
    with a 20 s developer step and three films in the tank."""
    main = harness.pass_first_start(s)
    main.key("Escape")
    assert s.wait_exit() == 0
    con = s.db()
    line = con.execute(
        "SELECT t.id FROM dev_times t JOIN developers d ON d.id = t.developer_id JOIN films f "
        "ON f.id = t.film_id WHERE d.name = 'Kodak XTOL' AND f.name = 'Kodak Tri-X 400' AND "
        "t.dilution = 'stock' AND t.temperature_c = 20").fetchone()[0]
    con.execute("INSERT INTO developments (name, sort_order, dev_time_id, tank_films) "
                "VALUES ('XTOL court', 0, ?, 3)", (line,))
    dev = con.execute("SELECT last_insert_rowid()").fetchone()[0]
    for pos, (label, dur, kind) in enumerate(((DEVELOPER, 20, 2), ("Fixateur", 30, 0)), 1):
        con.execute("INSERT INTO steps (development_id, position, label, duration_sec, kind) "
                    "VALUES (?, ?, ?, ?, ?)", (dev, pos, label, dur, kind))
    con.execute("INSERT OR REPLACE INTO settings VALUES ('selected_development_id', ?)",
                (str(dev),))
    con.commit()
    con.close()
    return dev


def new_bottle(s, window, name, kind, product, dilution):
    window.press("Nouvelle")
    window.fill("Nom", name)
    harness.choose(window.combo("Nature"), kind)
    window.fill("Produit", product)
    window.fill("Dilution", dilution)
    window.fill("Volume (mL)", "1000")
    window.press("Enregistrer")
    wait_for(lambda: [r for r in window.list("Bouteilles").rows() if r[0] == name],
             what="the bottle " + name + " listed")


def state_text(window):
    return harness.text_of(window.find("label", "État de la bouteille"))


def develop(main):
    """The developer step selected and run to its end."""
    d = main.display()
    while not d["Étapes"][0].endswith("(sélectionnée)"):
        main.key("Up")
        d = main.wait_display(lambda d: True)
    main.key("space")
    main.wait_display(lambda d: d.get("État") == "EN COURS" or d["État"].startswith("AGITATION"),
                      what="the developer running")
    main.wait_display(lambda d: "sélectionnée" in d["Étapes"][1], timeout=40,
                      what="the developer ended, the fixer selected")
    main.key("space")  # silences the end signal, if it still rings
    # On a loaded machine the bell may have ended first: Space then started
    # the fixer, which is put back as it was (a reset of a paused step asks
    # nothing).
    try:
        main.wait_display(lambda d: d.get("État", "").startswith(("EN COURS", "AGITATION")),
                          timeout=1, what="the fixer started")
    except AssertionError:
        return
    main.key("space")
    main.wait_display(lambda d: d.get("État") == "EN PAUSE", what="the fixer paused")
    main.key("Return")
    main.wait_display(lambda d: d.get("État") == "PRÊT", what="the fixer ready again")


def info(main):
    return main.display().get("Information", "")


def test_bottles_wear_the_developer_and_warn_before_the_film_goes_in(s):
    dev = prepare(s)
    s.start()
    main = s.only_main()
    s.screenshot("ready-without-bottles")

    main.key("b")
    window = s.wait_window(BOTTLES)
    new_bottle(s, window, "XTOL", 0, "Kodak XTOL", "stock")
    new_bottle(s, window, "Fixateur", 2, "Ilford Rapid Fixer", "1+4")
    assert "0 film sur 24 films du litre (Ilford HP5 PLUS)" in state_text(window), \
        state_text(window)

    # The clearing test: a chronometer stopped when the leader clears.
    window.press("Test d'éclaircissement")
    wait_for(lambda: "00:03" in harness.text_of(window.find("label", "Chronomètre")), timeout=10,
             what="three seconds on the chronometer")
    window.press("Éclairci : arrêter")
    text = wait_for(lambda: (lambda t: t if "Éclaircissement :" in t else None)(state_text(window)),
                    what="the clearing time stored")
    m = re.search(r"fixage 2 × l'éclaircissement de (\d\d:\d\d) = (\d\d:\d\d)", text)
    assert m, text
    assert seconds(m.group(2)) == 2 * seconds(m.group(1)), text
    measured = seconds(m.group(1))
    assert 3 <= measured <= 5, text
    s.screenshot("bottle-window-day")
    window.press("Fermer")
    s.wait_gone(window)
    main.key("Escape")
    assert s.wait_exit() == 0

    # The scenario's steps point at the two bottles (the editor's "Bain :").
    con = s.db()
    ids = dict(con.execute("SELECT name, id FROM bottles"))
    con.execute("INSERT INTO step_baths (development_id, position, step_label, bottle_id) "
                "VALUES (?, 0, ?, ?), (?, 1, 'Fixateur', ?)",
                (dev, DEVELOPER, ids["XTOL"], dev, ids["Fixateur"]))
    con.commit()
    con.close()

    s.start()
    main = s.only_main()
    d = main.wait_display(lambda d: d["Étapes"][0].endswith("00:20  (sélectionnée)"),
                          what="the developer at its own time")
    # The fixer proposes twice the clearing time.
    assert d["Étapes"][1].endswith("%02d:%02d" % divmod(2 * measured, 60)), d
    assert info(main) == "XTOL, 1er film du litre : temps normal (Kodak J-109)", info(main)

    develop(main)  # films 1 to 3
    main.wait_display(lambda d: info(main).startswith("XTOL, 4e film"), what="the 4th film")
    develop(main)  # films 4 to 6
    harness.wait_for(lambda: s.query("SELECT SUM(films) FROM bottle_uses WHERE bottle_id = ?",
                                     (ids["XTOL"],))[0][0] == 6, what="six films in the XTOL")
    # The seventh film: the developer made ready for the next tank takes
    # 15 % more, and the basis says so.
    main.key("Up")
    main.wait_display(lambda d: d["Étapes"][0].endswith("(sélectionnée)"))
    main.key("Return")
    d = main.wait_display(lambda d: d["Étapes"][0].endswith("00:23  (sélectionnée)"),
                          what="the developer at 20 s + 15 %")
    assert d["Décompte"] == "00:23" and d["État"] == "PRÊT", d
    assert info(main) == "XTOL, 7e film du litre : +15 % (Kodak J-109)", info(main)
    s.screenshot("seventh-film-day")
    main.key("Escape")
    assert s.wait_exit() == 0

    # Nine films more by hand: the litre is spent.
    con = s.db()
    con.execute("INSERT INTO bottle_uses (bottle_id, used_at, films, origin) VALUES (?, 0, 9, "
                "'hand')", (ids["XTOL"],))
    con.commit()
    con.close()
    s.start()
    main = s.only_main()
    warning = ("La bouteille « XTOL » est épuisée : 15 films du litre au plus (Kodak J-109). "
               "Jetez-la et préparez un bain neuf.")
    main.wait_display(lambda d: d.get("Information") == warning, what="the warning")
    s.screenshot("warning-day")
    asked = len(s.dialogs())
    main.key("space")
    q = s.question()
    s.screenshot("warning-question-day")
    assert s.dialogs()[asked:] == [(harness.TITLE, warning + "\n\nDémarrer l'étape « " + DEVELOPER
                                    + " » quand même ?")], s.dialogs()[asked:]
    q.key("Return")  # the default: No
    s.wait_gone(q)
    assert main.display()["État"] == "PRÊT", main.display()

    # By night: the warning and the bottle window.
    main.key("r")
    wait_for(lambda: s.query("SELECT setting_value FROM settings WHERE setting_key = "
                             "'night_mode'") == [("1",)], what="night mode")
    main.wait_display(lambda d: d.get("Information") == warning)
    s.screenshot("warning-night")
    main.key("b")
    window = s.wait_window(BOTTLES)
    wait_for(lambda: "épuisée" in state_text(window), what="the developer's bottle selected")
    s.screenshot("bottle-window-night")
    window.press("Fermer")
    s.wait_gone(window)
    main.key("r")
    main.key("Escape")
    assert s.wait_exit() == 0


if __name__ == "__main__":
    harness.run([test_bottles_wear_the_developer_and_warn_before_the_film_goes_in])
