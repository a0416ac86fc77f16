"""The tools window from the main window: opened by T, its tabs, the copy of
a corrected time and the session correction of the selected step, which a
kill -9 and a resume keep."""
import subprocess
import sys

import harness
from harness import wait_for

TOOLS = "Outils"
TABS = ["Dilution", "Conversions", "Capacité", "Push / Pull", "Correction", "Sons"]
APPLY = "Appliquer à l'étape sélectionnée (cette session)"


def transient_for(s, xid):
    r = subprocess.run(["xprop", "-id", xid, "WM_TRANSIENT_FOR"], env=s.env(),
                       capture_output=True, text=True)
    return r.stdout.strip().split()[-1] if "window id" in r.stdout else ""


def clipboard(s):
    """The clipboard's text, as another GTK program pastes it."""
    code = ("import gi\ngi.require_version('Gtk', '3.0')\nfrom gi.repository import Gdk, Gtk\n"
            "print(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or '')\n")
    env = dict(s.env(), NO_AT_BRIDGE="1")
    r = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                       timeout=10)
    return r.stdout.strip()


def open_tools(s, main):
    main.key("t")
    return s.wait_window(TOOLS)


def test_t_opens_the_tools_over_the_main_window(s):
    main = harness.pass_first_start(s)
    tools = open_tools(s, main)
    assert tools.settled_size() == (640, 470), tools.size()
    assert int(transient_for(s, tools.xid()), 16) == int(main.xid())
    assert [harness.name(t) for t in tools.find_all("page tab")] == TABS
    for name in TABS[:5]:
        tools.tab(name)
        s.screenshot("tab-" + name.lower().replace(" / ", "-"))
    # Escape closes the window, the main window takes the keys again.
    tools.key("Escape")
    s.wait_gone(tools)
    tools = open_tools(s, main)
    tools.key("Escape")
    s.wait_gone(tools)
    main.key("Escape")
    assert s.wait_exit() == 0


def correction_tab(tools, start):
    tools.tab("Correction")
    assert "Étape : Révélateur" in tools.labels(), tools.labels()
    tools.fill("Temps de départ", start)
    return wait_for(lambda: [t for t in tools.labels() if t.startswith("Temps corrigé : ")],
                    what="the corrected time")[0]


def test_copy_puts_the_corrected_time_on_the_clipboard(s):
    main = harness.pass_first_start(s)
    tools = open_tools(s, main)
    assert correction_tab(tools, "9:15").startswith("Temps corrigé : 09:15    (départ : 09:15)")
    tools.press("Copier le résultat")
    wait_for(lambda: clipboard(s) == "09:15", what="the copied time")
    tools.key("Escape")
    s.wait_gone(tools)
    main.key("Escape")
    assert s.wait_exit() == 0


def test_applied_correction_survives_a_kill_and_resume(s):
    main = harness.pass_first_start(s)
    tools = open_tools(s, main)
    correction_tab(tools, "7:00")
    s.screenshot("correction-typed")
    tools.press(APPLY)
    s.wait_gone(tools)
    d = main.wait_display(lambda d: d["Décompte"] == "07:00", what="the corrected time shown")
    assert "Temps corrigé pour cette session (origine : 06:30)" in d["lines"], d
    s.screenshot("applied")
    rows = s.query("SELECT duration_sec, remaining_sec FROM run_steps WHERE position = 0")
    assert rows == [(420, 420)], rows
    # The scenario keeps its own time.
    assert s.query("SELECT duration_sec FROM steps WHERE position = 1") == [(390,)]

    s.kill9()
    s.start()
    # The killed run's lock names a process that is gone: taken over silently.
    q = s.question()
    assert q.message().startswith("Une session interrompue"), q.message()
    q.key("Return")  # Yes
    main = s.only_main()
    d = main.wait_display(lambda d: d.get("Décompte") == "07:00", what="the correction resumed")
    assert "Temps corrigé pour cette session (origine : 06:30)" in d["lines"], d
    s.screenshot("resumed")
    rows = s.query("SELECT duration_sec FROM run_steps WHERE position = 0")
    assert rows == [(420,)], rows
    harness.quit_held_run(s, main)


if __name__ == "__main__":
    harness.run([test_t_opens_the_tools_over_the_main_window,
                 test_copy_puts_the_corrected_time_on_the_clipboard,
                 test_applied_correction_survives_a_kill_and_resume])
