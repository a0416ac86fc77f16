"""The windows' tighter controls stay in the windows they are for: the tools
window looks the same opened from the main window as from the wizard, whose
own rules (taller entries and buttons, roomier tabs) once reached into every
window opened after it."""
import time

import harness

WIZARD = "Nouveau scénario : assistant"
TOOLS = "Outils"


def tools_window_pixels(s, name):
    tools = s.wait_windows(1, name=TOOLS)[-1]
    s.xdo("mousemove", "0", "0")  # no control under the pointer, none lit
    time.sleep(0.6)
    x, y, w, h = s.geometry(tools)
    return tools, s.pixels(s.screenshot(name), x, y, w, h), (w, h)


def test_the_tools_window_looks_the_same_from_the_main_window_and_the_wizard(s):
    main = harness.pass_first_start(s)
    s.key(main, "t")
    tools, from_main, size = tools_window_pixels(s, "tools-from-main")
    s.key(tools, "Escape")
    s.wait_window_count(0, name=TOOLS)

    s.key(main, "w")
    wizard = s.wait_windows(1, name=WIZARD)[-1]
    s.xdo("mousemove", "--window", wizard, "118", "444")  # its "Outils" button
    time.sleep(0.2)
    s.xdo("click", "1")
    tools, from_wizard, size_again = tools_window_pixels(s, "tools-from-wizard")
    assert size_again == size, (size, size_again)
    differing = sum(1 for a, b in zip(from_main, from_wizard) if a != b)
    assert differing == 0, f"{differing} pixels differ"


if __name__ == "__main__":
    harness.run([test_the_tools_window_looks_the_same_from_the_main_window_and_the_wizard])
