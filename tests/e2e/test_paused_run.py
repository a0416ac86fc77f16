"""A paused developer brushed by every key of another scenario: the pre-wash
done, the developer paused, Left, Right, S, G, W and A pressed, Return to
whatever is asked; the run is as it was, and Space goes on from the pause."""
import harness
from harness import seconds, wait_for

QUESTION = "Une séance est en cours : l'étape « Révélateur » est en pause, 1 étape terminée sur 5."
REFUSED = "Séance en cours (étape en pause) : S pour changer de scénario quand même"


def add_prewash(s):
    """The sample scenario gets a pre-wash of two seconds before its developer."""
    con = s.db()
    try:
        scenario = con.execute("SELECT id FROM developments ORDER BY id LIMIT 1").fetchone()[0]
        con.execute("UPDATE steps SET position = position + 1 WHERE development_id = ?",
                    (scenario,))
        con.execute("INSERT INTO steps (development_id, position, label, duration_sec, agit_mode, "
                    "agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec, kind) "
                    "VALUES (?, 0, 'Prélavage', 2, 0, 0, 0, 0, 0, 1)", (scenario,))
        con.commit()
    finally:
        con.close()


def start_selected(main, states=("EN COURS", "AGITATION")):
    """Space until the selected step counts down (the first Space may only
    silence the end bell of the step before)."""
    for _ in range(3):
        main.key("space")
        try:
            return main.wait_display(lambda d: d["État"].startswith(states), timeout=3,
                                     what="the step counting down")
        except AssertionError:
            continue
    raise AssertionError("the step did not start")


def test_a_paused_developer_survives_every_stray_key(s):
    main = harness.pass_first_start(s)
    main.key("Escape")
    assert s.wait_exit() == 0
    add_prewash(s)
    s.start()
    main = s.only_main()

    start_selected(main)
    d = main.wait_display(lambda d: d["Étape sélectionnée"].endswith("Révélateur"), timeout=10,
                          what="the pre-wash done, the developer selected")
    assert d["Étapes"][0].endswith("terminé"), d["Étapes"]
    d = start_selected(main)
    main.wait_display(lambda d: seconds(d["Décompte"]) <= 388, what="two seconds of developer")
    main.key("space")
    paused = main.wait_display(lambda d: d["État"] == "EN PAUSE", what="the developer paused")
    left = seconds(paused["Décompte"])
    s.screenshot("paused")

    for key in ("Left", "Right"):
        main.key(key)
        main.wait_display(lambda d: d.get("Information") == REFUSED, what=f"{key} refused")
    for key in ("s", "g", "w", "a"):
        main.key(key)
        q = s.question()
        assert q.message().startswith(QUESTION), (key, q.message())
        s.screenshot("asked-" + key)
        q.key("Return")  # the default: Non
        main = s.only_main()

    d = main.display()
    assert d["État"] == "EN PAUSE", d
    assert seconds(d["Décompte"]) == left, (d, left)
    assert d["Étapes"][0].endswith("terminé"), d["Étapes"]
    assert d["Étape sélectionnée"].endswith("Révélateur"), d
    assert len([t for t in s.dialogs() if t[1].startswith(QUESTION)]) == 4, s.dialogs()

    start_selected(main)
    d = main.wait_display(lambda d: seconds(d["Décompte"]) < left, what="the developer going on")
    assert seconds(d["Décompte"]) >= left - 3, (d, left)
    s.screenshot("resumed")
    main.key("space")
    main.wait_display(lambda d: d["État"] == "EN PAUSE", what="paused again")
    harness.quit_held_run(s, main)


if __name__ == "__main__":
    harness.run([test_a_paused_developer_survives_every_stray_key])
