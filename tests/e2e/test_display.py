"""The display in the darkroom: night mode (R) remembered, full screen (F11),
the memo beside the countdown."""
import time

import harness
from harness import wait_for


def night_setting(s):
    rows = s.query("SELECT setting_value FROM settings WHERE setting_key = 'night_mode'")
    return rows[0][0] if rows else None


def most_green_or_blue(pixels):
    return max(max(p[1], p[2]) for p in pixels)


def test_night_mode_is_remembered_and_red_only(s):
    main = harness.pass_first_start(s)
    x, y, w, h = s.geometry(main)
    day = s.pixels(s.screenshot("day"), x, y, w, h)
    assert most_green_or_blue(day) > 100, "the day display has colour"
    s.key(main, "r")
    wait_for(lambda: night_setting(s) == "1", what="night mode stored")
    time.sleep(0.5)
    shot = s.screenshot("night")
    night = s.pixels(shot, x, y, w, h)
    assert most_green_or_blue(night) <= 8, most_green_or_blue(night)
    assert max(p[0] for p in night) > 150, "the texts are there, in red"

    # The other windows follow: the tools window, dark red.
    s.key(main, "t")
    tools = s.wait_windows(1, name="Outils")[0]
    time.sleep(0.5)
    tx, ty, tw, th = s.geometry(tools)
    shot = s.screenshot("night-tools")
    assert most_green_or_blue(s.pixels(shot, tx, ty, tw, th)) <= 8
    s.key(tools, "Escape")
    s.wait_window_count(0, name="Outils")

    s.key(main, "Escape")
    assert s.wait_exit() == 0
    # The next start is red from the first frame.
    s.start()
    main = s.wait_windows(1)[0]
    time.sleep(0.5)
    x, y, w, h = s.geometry(main)
    assert most_green_or_blue(s.pixels(s.screenshot("night-again"), x, y, w, h)) <= 8
    s.key(main, "r")
    wait_for(lambda: night_setting(s) == "0", what="day mode stored")
    time.sleep(0.5)
    assert most_green_or_blue(s.pixels(s.screenshot("day-again"), x, y, w, h)) > 100
    s.key(main, "Escape")
    assert s.wait_exit() == 0


def test_the_first_start_offers_night_mode(s):
    s.start()
    ids = s.wait_windows(2)
    s.screenshot("disclaimer")
    assert "affichage de nuit" in s.dialogs()[-1][1]
    s.key(ids[-1], "alt+o")  # _Oui
    s.wait_window_count(1)
    wait_for(lambda: night_setting(s) == "1", what="night mode stored")
    time.sleep(0.5)  # the main window takes the focus back from the closed question
    s.key(s.windows()[0], "Escape")
    assert s.wait_exit() == 0


def test_f11_fills_the_screen_and_gives_it_back(s):
    main = harness.pass_first_start(s)
    before = s.geometry(main)
    s.key(main, "F11")
    wait_for(lambda: s.geometry(main)[2:] == (1280, 1024), what="full screen")
    s.screenshot("full-screen")
    s.key(main, "F11")
    wait_for(lambda: s.geometry(main)[2:] == before[2:], what="back to the window")
    s.key(main, "Escape")
    assert s.wait_exit() == 0


def test_the_memo_leaves_the_countdown_in_sight(s):
    main = harness.pass_first_start(s)
    x, y, w, h = s.geometry(main)
    s.key(main, "Down")  # the developer
    s.key(main, "space")
    time.sleep(1.2)
    s.key(main, "i")
    memo = s.wait_windows(1, name="Mémo : .*")[0]
    time.sleep(1.0)
    shot = s.screenshot("memo-during-countdown")
    mx, my, mw, mh = s.geometry(memo)
    # The countdown box of the main display, as laid out at 900 x 680, and
    # the white digits in it, whole: nothing of the memo over them.
    bx, by, bw, bh = x + 30, y + 150, 840, 145
    def in_memo(px, py):
        return mx <= px < mx + mw and my <= py < my + mh

    lit = [(bx + i % bw, by + i // bw) for i, p in enumerate(s.pixels(shot, bx, by, bw, bh))
           if min(p) >= 200]
    lit = [p for p in lit if not in_memo(*p)]
    assert len(lit) > 2000, len(lit)
    x0, x1 = min(p[0] for p in lit), max(p[0] for p in lit)
    y0, y1 = min(p[1] for p in lit), max(p[1] for p in lit)
    assert y1 - y0 >= 45 and x1 - x0 > 3 * (y1 - y0), ("whole digits", (x0, y0, x1, y1))
    covered = not (mx > x1 or mx + mw <= x0 or my > y1 or my + mh <= y0)
    assert not covered, ((mx, my, mw, mh), (x0, y0, x1, y1))
    # The memo itself says what runs and how long is left.
    assert s.windows(name="Mémo : .*")
    s.key(memo, "Escape")
    s.wait_window_count(0, name="Mémo : .*")
    s.key(main, "Escape")  # a countdown runs: the program asks
    ids = s.wait_windows(2)
    s.key(ids[-1], "alt+o")
    assert s.wait_exit() == 0


def volumes(s):
    return dict(s.query("SELECT setting_key, setting_value FROM settings "
                        "WHERE setting_key LIKE 'volume%'"))


def test_sound_levels_are_set_in_the_tools_window(s):
    main = harness.pass_first_start(s)
    s.key(main, "t")
    tools = s.wait_windows(1, name="Outils")[0]
    time.sleep(0.3)
    for _ in range(5):  # the sixth tab, "Sons"
        s.key(tools, "ctrl+Page_Down")
    s.key(tools, "Tab")  # the melody's slider
    s.key(tools, "Left", "Left", "Left")
    wait_for(lambda: volumes(s).get("volume_melody") == "85", what="melody at 85 %")
    s.key(tools, "Tab", "Tab", "Tab", "Tab")  # past "Écouter" and the tick: the end bell
    s.key(tools, "Home")  # as low as it goes
    wait_for(lambda: volumes(s).get("volume_end") == "20", what="end bell at its floor")
    s.screenshot("sound-levels")
    s.key(tools, "Escape")
    s.wait_window_count(0, name="Outils")
    s.key(main, "Escape")
    assert s.wait_exit() == 0
    assert volumes(s) == {"volume_melody": "85", "volume_end": "20"}, volumes(s)


if __name__ == "__main__":
    harness.run([test_night_mode_is_remembered_and_red_only, test_the_first_start_offers_night_mode,
                 test_f11_fills_the_screen_and_gives_it_back,
                 test_the_memo_leaves_the_countdown_in_sight,
                 test_sound_levels_are_set_in_the_tools_window])
