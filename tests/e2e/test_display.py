"""The display in the darkroom: night mode (R) remembered, full screen (F11),
the memo beside the countdown, the sound levels. Colours and where the
digits are drawn only pixels show; the rest is read from the tree."""
import re

import harness
from harness import seconds, wait_for


def night_setting(s):
    rows = s.query("SELECT setting_value FROM settings WHERE setting_key = 'night_mode'")
    return rows[0][0] if rows else None


def most_green_or_blue(pixels):
    return max(max(p[1], p[2]) for p in pixels)


def wait_pixels(s, window, name, cond, what):
    """A screenshot of the window whose pixels meet cond, with a deadline:
    the window is drawn a moment after it changed."""
    def look():
        x, y, w, h = window.geometry()
        pixels = s.pixels(s.screenshot(name), x, y, w, h)
        return pixels if cond(pixels) else None
    return wait_for(look, 10, what)


def red_only(pixels):
    return most_green_or_blue(pixels) <= 8 and max(p[0] for p in pixels) > 150


def coloured(pixels):
    return most_green_or_blue(pixels) > 100


def test_night_mode_is_remembered_and_red_only(s):
    main = harness.pass_first_start(s)
    wait_pixels(s, main, "day", coloured, "the day display in colour")
    main.key("r")
    wait_for(lambda: night_setting(s) == "1", what="night mode stored")
    # Red only, and the texts are there, in red.
    wait_pixels(s, main, "night", red_only, "the night display red only")

    # The other windows follow: the tools window, dark red.
    main.key("t")
    tools = s.wait_window("Outils")
    wait_pixels(s, tools, "night-tools", lambda p: most_green_or_blue(p) <= 8,
                "the tools window red only")
    tools.key("Escape")
    s.wait_gone(tools)

    main.key("Escape")
    assert s.wait_exit() == 0
    # The next start is red from the first frame.
    s.start()
    main = s.only_main()
    wait_pixels(s, main, "night-again", red_only, "red at the next start")
    main.key("r")
    wait_for(lambda: night_setting(s) == "0", what="day mode stored")
    wait_pixels(s, main, "day-again", coloured, "the day display back")
    main.key("Escape")
    assert s.wait_exit() == 0


def test_the_first_start_offers_night_mode(s):
    s.start()
    q = s.question()
    s.screenshot("disclaimer")
    assert "affichage de nuit" in q.message(), q.message()
    assert "affichage de nuit" in s.dialogs()[-1][1]
    q.key("alt+o")  # _Oui
    main = s.only_main()
    wait_for(lambda: night_setting(s) == "1", what="night mode stored")
    main.key("Escape")
    assert s.wait_exit() == 0


def test_f11_fills_the_screen_and_gives_it_back(s):
    main = harness.pass_first_start(s)
    before = main.size()
    assert before == (900, 680), before
    main.key("F11")
    wait_for(lambda: main.size() == (1280, 1024), what="full screen")
    s.screenshot("full-screen")
    main.key("F11")
    wait_for(lambda: main.size() == before, what="back to the window")
    main.key("Escape")
    assert s.wait_exit() == 0


def test_the_memo_leaves_the_countdown_in_sight(s):
    main = harness.pass_first_start(s)
    x, y, w, h = main.geometry()
    # The stop bath: its continuous agitation keeps the digits white.
    main.key("Down", "space")
    main.wait_display(lambda d: d["État"].startswith("EN COURS"), what="the stop bath running")
    main.key("i")
    memo = s.wait_window(re.compile("Mémo : .*"))
    # The memo itself says what runs and how long is left.
    line = wait_for(lambda: [t for t in memo.labels() if t.startswith("Bain d'arrêt : ")],
                    what="the countdown in the memo")[0]
    assert re.fullmatch(r"Bain d'arrêt : 00:(\d\d) — agitation continue", line), line
    assert abs(seconds(line.split(" : ")[1].split(" ")[0]) - seconds(main.countdown())) <= 1
    mx, my, mw, mh = memo.geometry()

    def in_memo(px, py):
        return mx <= px < mx + mw and my <= py < my + mh

    def digits(pixels):
        """The white digits of the countdown, outside the memo: the longest
        run of rows with white in them, taller than any line of text."""
        rows = {}
        for i, p in enumerate(pixels):
            px, py = x + i % w, y + i // w
            if min(p) >= 200 and not in_memo(px, py):
                rows.setdefault(py, []).append(px)
        best, run = [], []
        for py in range(y, y + h):
            if len(rows.get(py, [])) >= 5:
                run.append(py)
                if len(run) > len(best):
                    best = list(run)
            else:
                run = []
        if len(best) < 45:
            return None
        xs = [px for py in best for px in rows[py]]
        return min(xs), best[0], max(xs), best[-1]

    def look():
        return digits(s.pixels(s.screenshot("memo-during-countdown"), x, y, w, h))
    x0, y0, x1, y1 = wait_for(look, 10, "the digits drawn")
    # Whole digits ("00:29" is over three times as wide as tall), and the
    # memo beside them, not over them.
    assert y1 - y0 >= 45 and x1 - x0 > 3 * (y1 - y0), ("whole digits", (x0, y0, x1, y1))
    covered = not (mx > x1 or mx + mw <= x0 or my > y1 or my + mh <= y0)
    assert not covered, ((mx, my, mw, mh), (x0, y0, x1, y1))
    memo.key("Escape")
    s.wait_gone(memo)
    main.key("Escape")  # a countdown runs: the program asks
    s.question().key("alt+o")
    assert s.wait_exit() == 0


def volumes(s):
    return dict(s.query("SELECT setting_key, setting_value FROM settings "
                        "WHERE setting_key LIKE 'volume%'"))


def test_sound_levels_are_set_in_the_tools_window(s):
    main = harness.pass_first_start(s)
    main.key("t")
    tools = s.wait_window("Outils")
    tools.tab("Sons")
    melody = tools.find("slider", "Mélodie d'agitation")
    end = tools.find("slider", "Signal de fin d'étape")
    # From the keyboard, as a hand in the dark would.
    melody.queryComponent().grabFocus()
    wait_for(lambda: harness.has_state(melody, harness.atspi().STATE_FOCUSED), what="the slider")
    tools.key("Left", "Left", "Left")
    wait_for(lambda: volumes(s).get("volume_melody") == "85", what="melody at 85 %")
    assert "85 %" in tools.labels(), tools.labels()
    end.queryComponent().grabFocus()
    wait_for(lambda: harness.has_state(end, harness.atspi().STATE_FOCUSED), what="the end slider")
    tools.key("Home")  # as low as it goes
    wait_for(lambda: volumes(s).get("volume_end") == "20", what="end bell at its floor")
    assert end.queryValue().currentValue == 20
    s.screenshot("sound-levels")
    tools.key("Escape")
    s.wait_gone(tools)
    main.key("Escape")
    assert s.wait_exit() == 0
    assert volumes(s) == {"volume_melody": "85", "volume_end": "20"}, volumes(s)


if __name__ == "__main__":
    harness.run([test_night_mode_is_remembered_and_red_only, test_the_first_start_offers_night_mode,
                 test_f11_fills_the_screen_and_gives_it_back,
                 test_the_memo_leaves_the_countdown_in_sight,
                 test_sound_levels_are_set_in_the_tools_window])
