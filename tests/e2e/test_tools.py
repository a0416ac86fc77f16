"""The tools window from the main window: opened by T, its tabs, the copy of
a corrected time and the session correction of the selected step, which a
kill -9 and a resume keep."""
import os
import subprocess
import sys
import time

import harness
from harness import wait_for

TOOLS = "Outils"


def geometry(s, window):
    out = s.xdo("getwindowgeometry", window)
    return out[out.index("Geometry:") + 1]


def transient_for(s, window):
    r = subprocess.run(["xprop", "-id", window, "WM_TRANSIENT_FOR"], env=s.env(),
                       capture_output=True, text=True)
    return r.stdout.strip().split()[-1] if "window id" in r.stdout else ""


def clipboard(s):
    code = "import tkinter; r = tkinter.Tk(); r.withdraw(); print(r.clipboard_get())"
    r = subprocess.run([sys.executable, "-c", code], env=s.env(), capture_output=True, text=True,
                       timeout=10)
    return r.stdout.strip()


def open_tools(s, main):
    s.key(main, "t")
    return s.wait_windows(1, name=TOOLS)[0]


def to_correction_tab(s, tools):
    # The window opens with the focus on the first tab; the fourth page
    # after it is "Correction", whose first entry is the start time.
    for _ in range(4):
        s.key(tools, "ctrl+Page_Down")
    s.key(tools, "Tab")


def type_start(s, tools, text):
    s.key(tools, "ctrl+a")
    s.type_text(tools, text)
    time.sleep(0.3)


def press_apply(s, tools):
    # From the start entry: the seven entries and the list of the tab, then
    # "Copier le résultat", then the apply button.
    s.key(tools, *(["Tab"] * 9))
    s.key(tools, "space")


def test_t_opens_the_tools_over_the_main_window(s):
    main = harness.pass_first_start(s)
    tools = open_tools(s, main)
    assert geometry(s, tools) == "640x470", geometry(s, tools)
    assert int(transient_for(s, tools), 16) == int(main), (transient_for(s, tools), main)
    names = ["dilution", "conversions", "capacite", "push-pull", "correction"]
    for i, name in enumerate(names):
        if i:
            s.key(tools, "ctrl+Page_Down")
        time.sleep(0.2)
        s.screenshot("tab-" + name)
    # Escape closes the window, the main window takes the keys again.
    s.key(tools, "Escape")
    s.wait_window_count(0, name=TOOLS)
    tools = open_tools(s, main)
    s.key(tools, "Escape")
    s.wait_window_count(0, name=TOOLS)
    s.key(main, "Escape")
    assert s.wait_exit() == 0


def test_copy_puts_the_corrected_time_on_the_clipboard(s):
    main = harness.pass_first_start(s)
    tools = open_tools(s, main)
    to_correction_tab(s, tools)
    type_start(s, tools, "9:15")
    s.key(tools, *(["Tab"] * 8))
    s.key(tools, "space")  # "Copier le résultat"
    wait_for(lambda: clipboard(s) == "09:15", what="the copied time")
    s.key(tools, "Escape")
    s.wait_window_count(0, name=TOOLS)
    s.key(main, "Escape")
    assert s.wait_exit() == 0


def test_applied_correction_survives_a_kill_and_resume(s):
    main = harness.pass_first_start(s)
    tools = open_tools(s, main)
    to_correction_tab(s, tools)
    type_start(s, tools, "7:00")
    s.screenshot("correction-typed")
    press_apply(s, tools)
    s.wait_window_count(0, name=TOOLS)
    time.sleep(0.4)
    s.screenshot("applied")
    rows = s.query("SELECT duration_sec, remaining_sec FROM run_steps WHERE position = 0")
    assert rows == [(420, 420)], rows
    # The scenario keeps its own time.
    assert s.query("SELECT duration_sec FROM steps WHERE position = 1") == [(390,)]

    s.kill9()
    s.start()
    # The killed run's lock names a process that is gone: taken over silently.
    ids = s.wait_windows(2)  # main window and the resume question
    s.key(ids[-1], "Return")  # Yes
    s.wait_window_count(1)
    time.sleep(3.5)  # let the resume's status message go
    path = s.screenshot("resumed")
    assert os.path.getsize(path) > 0
    rows = s.query("SELECT duration_sec FROM run_steps WHERE position = 0")
    assert rows == [(420,)], rows
    s.key(s.windows()[0], "Escape")
    assert s.wait_exit() == 0


if __name__ == "__main__":
    harness.run([test_t_opens_the_tools_over_the_main_window,
                 test_copy_puts_the_corrected_time_on_the_clipboard,
                 test_applied_correction_survives_a_kill_and_resume])
