"""The windows' tighter controls stay in the windows they are for: the tools
window looks the same opened from the main window as from the wizard, whose
own rules (taller entries and buttons, roomier tabs) once reached into every
window opened after it. Only pixels show a look."""
import harness
from harness import wait_for

WIZARD = "Nouveau scénario : assistant"
TOOLS = "Outils"


def tools_window_pixels(s, name):
    tools = s.wait_window(TOOLS)
    s.xdo("mousemove", "0", "0")  # no control under the pointer, none lit
    x, y, w, h = tools.geometry()
    last = [None]

    def steady():
        # Drawn, and drawn the same twice in a row.
        now = s.pixels(s.screenshot(name), x, y, w, h)
        same = now == last[0]
        last[0] = now
        return now if same else None
    return tools, wait_for(steady, 10, "the tools window drawn"), (w, h)


def test_the_tools_window_looks_the_same_from_the_main_window_and_the_wizard(s):
    main = harness.pass_first_start(s)
    main.key("t")
    tools, from_main, size = tools_window_pixels(s, "tools-from-main")
    tools.key("Escape")
    s.wait_gone(tools)

    main.key("w")
    wizard = s.wait_window(WIZARD)
    wizard.press("Outils")
    tools, from_wizard, size_again = tools_window_pixels(s, "tools-from-wizard")
    assert size_again == size, (size, size_again)
    differing = sum(1 for a, b in zip(from_main, from_wizard) if a != b)
    assert differing == 0, f"{differing} pixels differ"


if __name__ == "__main__":
    harness.run([test_the_tools_window_looks_the_same_from_the_main_window_and_the_wizard])
