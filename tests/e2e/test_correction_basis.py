"""The proposed time and what it rests on, on the shipped starter set: the
wizard's conditions page and the correction dialog for Kodak XTOL with
Tri-X 400 at 1+1, EI 400 (Kodak F-4017 publishes 18, 20, 21, 22 and 24 °C):
24 °C is a published line, 23 °C is interpolated, 29 °C extrapolated. A
scenario made at 23 °C runs the log-linear time between 22 and 24 °C.

Controls are found by name in the accessibility tree, the lines of a list
by their row in the database's order; every screen is saved for a person
to look at."""
import math

import harness
from harness import wait_for
from test_first_evening import chooser_row, next_page, pick_line

WIZARD = "Nouveau scénario : assistant"
EDITOR = "Nouveau scénario"
CORRECTION = "Corriger le temps de développement"
# 8:00 at 22 °C and 7:15 at 24 °C: 23 °C is their log-linear mean.
CASES = (("24", "published", "07:15"), ("23", "interpolated", "07:37"),
         ("29", "extrapolated", None))


def choose_xtol_tri_x(s, window):
    """The developer, the film filter and the line 1+1, 400, 20 °C."""
    developer = window.combo("Révélateur")
    harness.choose(developer, harness.combo_items(developer).index("Kodak XTOL"))
    window.fill("Filtre film", "Tri-X 400")
    row = chooser_row(window, "Kodak Tri-X 400", "1+1", "400", "20 °C")
    assert pick_line(s, window, row)[:3] == ["Kodak Tri-X 400", "1+1", "400"]


def proposal(window, labels_before):
    """The labels once they changed: the time and what it rests on."""
    return wait_for(lambda: (lambda now: now if now != labels_before else None)(window.labels()),
                    what="the proposal recomputed")


def try_temperatures(s, window, entry, prefix, order):
    """Each temperature typed, in that order; the proposals seen, by case."""
    seen = {}
    for temp, case, _ in sorted(CASES, key=lambda c: order.index(c[1])):
        before = window.labels()
        window.fill(entry, temp)
        seen[case] = proposal(window, before)
        s.screenshot(prefix + case)
    return seen


def check_cases(seen):
    for _, case, time in CASES:
        if time:
            assert [t for t in seen[case] if time in t], (case, time, seen[case])
    # Each case rests on something else, and says so.
    texts = {case: "\n".join(labels) for case, labels in seen.items()}
    assert len(set(texts.values())) == 3, texts


def plot_text(window):
    return window.find("drawing area", "Courbe du temps proposé").description or ""


def check_plot(s, dialog):
    """The plot tells the published points, the user's bath on the curve,
    and a bath beyond every Kodak sheet of XTOL as outside the tables."""
    for temp, seen in (("24", "publié : 07:15 — 1+1, EI 400, 24 °C"),
                       ("23", "vos conditions : 23 °C, 07:37")):
        dialog.fill("Température du bain (°C)", temp)
        wait_for(lambda: seen in plot_text(dialog), what="the plot at " + temp)
    before = dialog.labels()
    dialog.fill("Température du bain (°C)", "31")
    labels = proposal(dialog, before)
    assert [t for t in labels if t.endswith("— hors des tables")], labels
    assert [t for t in labels if t.startswith("Hors des tables : 31 °C")], labels
    wait_for(lambda: "(hors des tables)" in plot_text(dialog), what="the plot beyond the tables")
    s.screenshot("correction-outside")


def test_correction_basis(s):
    main = harness.pass_first_start(s)
    main.key("w")
    wiz = s.wait_window(WIZARD)
    next_page(wiz)
    choose_xtol_tri_x(s, wiz)
    s.screenshot("wizard-line")
    next_page(wiz)
    # The last one typed is the scenario's.
    check_cases(try_temperatures(s, wiz, "Température du bain (°C)", "wizard-conditions-",
                                 ("published", "extrapolated", "interpolated")))
    next_page(wiz)  # the sequence page
    next_page(wiz)  # the summary
    wiz.fill("Nom du scénario", "Tri-X XTOL 23")
    wiz.press("Enregistrer")
    s.wait_gone(wiz)

    rows = s.query("SELECT s.duration_sec, t.temperature_c, t.dilution FROM developments d "
                   "JOIN steps s ON s.development_id = d.id AND s.kind = 2 "
                   "JOIN dev_times t ON t.id = d.dev_time_id WHERE d.name = 'Tri-X XTOL 23'")
    assert rows, "the scenario was not created"
    seconds, temperature, dilution = rows[0]
    assert seconds == round(math.sqrt(480 * 435)), rows  # 8:00 at 22 °C, 7:15 at 24 °C
    assert (temperature, dilution) == (23, "1+1"), rows

    # The same line in the correction dialog, from the full editor.
    main.key("w")
    wiz = s.wait_window(WIZARD)
    wiz.press("Éditeur complet")
    editor = s.wait_window(EDITOR)
    choose_xtol_tri_x(s, editor)
    editor.press("Corriger le temps...")
    dialog = s.wait_window(CORRECTION)
    check_cases(try_temperatures(s, dialog, "Température du bain (°C)", "correction-",
                                 ("published", "interpolated", "extrapolated")))
    check_plot(s, dialog)
    dialog.key("Escape")
    s.wait_gone(dialog)
    editor.key("Escape")
    s.wait_gone(editor)


if __name__ == "__main__":
    harness.run([test_correction_basis])
