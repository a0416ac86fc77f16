"""End-to-end harness: the real tempiro binary on a display of its own, read
and driven through the accessibility tree (AT-SPI).

Each test runs in a process of its own, which starts its own Xvfb and its
own session bus (through which GTK and pyatspi reach the accessibility bus
the bus starts), with a temporary HOME and a fake systemd-inhibit first on
PATH. The test process is the subreaper of everything it starts, so that at
the end it can find and end every one of them by PID, and nothing else.

Keys are typed with xdotool (X events, as from a keyboard); windows are
found, read and their controls pressed or filled through AT-SPI; waits are
for a condition, with a deadline. Screenshots stay for what only pixels
show (colours, sizes of drawn things) and for a person to look at."""
import argparse
import ctypes
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import traceback

TITLE = "Timer labo photo"
DISPLAY_NAME = "Affichage du minuteur"  # the main display's drawing area
POLL = 0.05  # seconds between two looks at a condition

# Debian's python3-pyatspi installs for Debian's own interpreter.
SYSTEM_PYTHON = "/usr/bin/python3"


def parse_args(argv=None):
    p = argparse.ArgumentParser()
    p.add_argument("--binary", required=True, type=os.path.abspath)
    p.add_argument("--screens", default="build/screens")
    p.add_argument("--only", help="run this one test, in this process")
    p.add_argument("--shard", default="0/1", help="I/N: the share of a sharded test")
    return p.parse_args(argv)


# ---- Waiting


def wait_for(cond, timeout=10, what="condition"):
    """cond's first true value, looked at every POLL seconds; a failure
    after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = cond()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(POLL)


def wait_until(instant):
    """Until time.monotonic() reaches instant: a kill at a chosen moment."""
    while True:
        left = instant - time.monotonic()
        if left <= 0:
            return
        time.sleep(min(left, POLL))


# ---- Processes: the test's own, ended by PID


def become_subreaper():
    """Orphans of what this process started (a killed program's inhibitor,
    the daemons a bus starts) become its children rather than init's."""
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def _parents():
    out = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        out[int(entry)] = (int(fields[1]), fields[0])
    return out


def descendants(root=None):
    """PIDs of the living processes under root (this process by default),
    deepest first."""
    root = root or os.getpid()
    parents = _parents()
    children = {}
    for pid, (ppid, state) in parents.items():
        if state != "Z":
            children.setdefault(ppid, []).append(pid)
    order, todo = [], [root]
    while todo:
        pid = todo.pop()
        for c in children.get(pid, []):
            order.append(c)
            todo.append(c)
    return list(reversed(order))


def cmdline(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return ""


def _alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def _reap(pid):
    try:
        os.waitpid(pid, os.WNOHANG)
    except ChildProcessError:
        pass


def end_pid(pid, grace=3.0):
    """SIGTERM, then SIGKILL after grace seconds; reaped when it is ours."""
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 5.0)):
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            break
        deadline = time.monotonic() + wait
        while _alive(pid) and time.monotonic() < deadline:
            _reap(pid)
            time.sleep(0.02)
        if not _alive(pid):
            break
    _reap(pid)


# The French letters the tests type, each with its capital.
FRENCH_LETTERS = [("eacute", "Eacute"), ("egrave", "Egrave"), ("agrave", "Agrave"),
                  ("ccedilla", "Ccedilla"), ("ecircumflex", "Ecircumflex"),
                  ("ocircumflex", "Ocircumflex"), ("ugrave", "Ugrave"),
                  ("acircumflex", "Acircumflex"), ("guillemotleft", "guillemotright"),
                  ("degree", "plusminus")]


def give_french_letters_keys(env):
    """Puts the French letters on keys the server leaves empty. Without them
    xdotool maps each one onto a spare key for the instant of the press and
    maps it back; a program slow to read its events (a loaded machine) then
    reads the key after it was mapped back, and the letter is lost
    ("Révélateur" typed, "Révlateur" read)."""
    table = subprocess.run(["xmodmap", "-pke"], env=env, capture_output=True, text=True,
                           check=True).stdout
    empty = [line.split()[1] for line in table.splitlines()
             if line.startswith("keycode") and line.rstrip().endswith("=")
             and line.split()[1] != "8"]
    args = []
    for code, (lower, upper) in zip(empty, FRENCH_LETTERS):
        args += ["-e", f"keycode {code} = {lower} {upper}"]
    subprocess.run(["xmodmap"] + args, env=env, check=True, capture_output=True)


class Display:
    """An Xvfb server on a display number it picks itself (-displayfd).
    -noreset: by default the server starts over each time its last client
    leaves, which drops the keyboard settings a test made with xset and
    refuses the connections made meanwhile."""

    def __init__(self, width=1280, height=1024):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        if not number.strip():
            raise RuntimeError("Xvfb gave no display number")
        self.name = ":" + number.decode().strip()
        self.size = (width, height)
        give_french_letters_keys(dict(os.environ, DISPLAY=self.name))

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)


class SessionBus:
    """A private session bus. GTK's accessibility bridge and pyatspi ask it
    for the accessibility bus, which it starts on demand (at-spi-bus-launcher,
    its own dbus-daemon and the registry) with the environment given here:
    a runtime folder inside the test's HOME, so that parallel tests never
    share a socket."""

    def __init__(self, env):
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--nosyslog",
                              "--print-address=1", "--print-pid=1"],
                             env=env, capture_output=True, text=True, timeout=20, check=True)
        lines = out.stdout.split()
        self.address, self.pid = lines[0], int(lines[1])


# ---- The accessibility tree

_pyatspi = None


def atspi():
    """pyatspi, imported once the test's display and bus are in the
    environment: it connects to the accessibility bus they lead to."""
    global _pyatspi
    if _pyatspi is None:
        import pyatspi  # noqa: E402  (Debian's python3-pyatspi)
        _pyatspi = pyatspi
    return _pyatspi


TOP_ROLES = ("frame", "dialog", "alert", "file chooser", "window")
# Their children are rows and cells, by the thousand: never walked.
LIST_ROLES = ("table", "tree table", "tree", "list")


def role(acc):
    try:
        return acc.getRoleName()
    except Exception:
        return ""


def name(acc):
    try:
        return acc.name or ""
    except Exception:
        return ""


def has_state(acc, state):
    try:
        return acc.getState().contains(state)
    except Exception:
        return False


def children(acc):
    try:
        n = acc.childCount
    except Exception:
        return []
    out = []
    for i in range(n):
        try:
            c = acc.getChildAtIndex(i)
        except Exception:
            c = None
        if c is not None:
            out.append(c)
    return out


def _matches(pattern, text):
    if pattern is None:
        return True
    if hasattr(pattern, "fullmatch"):
        return pattern.fullmatch(text) is not None
    return text == pattern


def find_all(acc, role_name=None, name_is=None, showing=True):
    """Descendants of acc of that role and name (a string, or a compiled
    pattern that must match the whole name), in tree order. Hidden
    branches (a notebook's other pages, a stack's other children) are left
    out unless showing is False; lists are not walked."""
    pyatspi = atspi()
    out = []
    todo = list(reversed(children(acc)))
    while todo:
        a = todo.pop()
        r = role(a)
        if showing and not has_state(a, pyatspi.STATE_SHOWING):
            continue
        if (role_name is None or r == role_name) and _matches(name_is, name(a)):
            out.append(a)
        if r not in LIST_ROLES:
            todo.extend(reversed(children(a)))
    return out


def find(acc, role_name=None, name_is=None, showing=True):
    hits = find_all(acc, role_name, name_is, showing)
    if not hits:
        raise LookupError(f"no {role_name or 'widget'} named {name_is!r} in {name(acc)!r}")
    return hits[0]


def act(acc):
    """A control's own action, through the tree. Only where nothing modal
    can follow: GTK runs the action inside the call, and a window's own
    loop opened from it would hold the call, and the whole tree, until the
    window closes."""
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("click", "press", "activate", "toggle"):
            action.doAction(i)
            return
    action.doAction(0)


def click(session, acc):
    """A click of the pointer in the middle of a control found in the tree."""
    x, y, w, h = extents(acc)
    # No --sync: it waits for a motion that never comes when the pointer is
    # already there; the server takes the move before the click anyway.
    session.xdo("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")


def set_text(acc, text):
    """Replaces an entry's text, as typing it would: its changed signal runs."""
    acc.queryEditableText().setTextContents(text)


def text_of(acc):
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return name(acc)


def choose(acc, index):
    """The index-th item of a drop-down list, or the index-th page of a
    notebook's tab list."""
    acc.querySelection().selectChild(index)


def combo_items(acc):
    """The texts of a drop-down list's items."""
    menus = [c for c in children(acc) if role(c) == "menu"]
    return [name(i) for i in children(menus[0])] if menus else []


def combo_active(acc):
    """The text of a drop-down list's chosen item, "" for none."""
    sel = acc.querySelection()
    return name(sel.getSelectedChild(0)) if sel.nSelectedChildren else ""


def choose_by_keys(window, acc, index):
    """The index-th item of a drop-down list chosen as a hand does it: a
    click opens the list, the arrow keys walk it, Return takes the item.
    For a choice that asks a question: a choice made through the tree would
    wait inside the call until the question is answered."""
    items = combo_items(acc)
    now = items.index(combo_active(acc)) if combo_active(acc) in items else 0
    menu = [c for c in children(acc) if role(c) == "menu"][0]
    click(window.s, acc)
    wait_for(lambda: has_state(menu, atspi().STATE_SHOWING), 5, "the list open")
    steps = index - now
    keys = ["Down" if steps > 0 else "Up"] * abs(steps)
    window.s.xdo("key", *keys, "Return")


def extents(acc):
    """(x, y, width, height) on the screen."""
    e = acc.queryComponent().getExtents(atspi().DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


class List:
    """A list (GtkTreeView) read and chosen through its table interface."""

    def __init__(self, acc):
        self.acc = acc
        self.table = acc.queryTable()

    def rows(self):
        t = self.table
        return [[name(t.getAccessibleAt(r, c)) for c in range(t.nColumns)] for r in range(t.nRows)]

    def row(self, r):
        t = self.table
        return [name(t.getAccessibleAt(r, c)) for c in range(t.nColumns)]

    def row_count(self):
        return self.table.nRows

    def select(self, row):
        self.table.addRowSelection(row)

    def selected(self):
        return list(self.table.getSelectedRows())

    def activate(self, row):
        """A double click on the row: the cell's own "activate" action."""
        cell = self.table.getAccessibleAt(row, 0)
        action = cell.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == "activate":
                action.doAction(i)
                return
        raise LookupError("no activate action on the row")


class Window:
    """One top-level window of the program."""

    def __init__(self, session, acc, pid):
        self.s = session
        self.acc = acc
        self.pid = pid  # the program's run it belongs to

    @property
    def name(self):
        return name(self.acc)

    def showing(self):
        return has_state(self.acc, atspi().STATE_SHOWING)

    def active(self):
        return has_state(self.acc, atspi().STATE_ACTIVE)

    def size(self):
        return extents(self.acc)[2:]

    def geometry(self):
        return extents(self.acc)

    def settled_size(self, timeout=5):
        """The size once two looks in a row agree (a window may be resized
        by GTK right after it shows)."""
        last = [None]

        def same():
            now = self.size()
            ok = now == last[0]
            last[0] = now
            return now if ok else None
        return wait_for(same, timeout, "a settled size")

    def find(self, role_name=None, name_is=None, showing=True):
        return find(self.acc, role_name, name_is, showing)

    def find_all(self, role_name=None, name_is=None, showing=True):
        return find_all(self.acc, role_name, name_is, showing)

    def button(self, label):
        return self.find("push button", label)

    def press(self, label, role_name="push button"):
        """A button (check box, radio button) clicked with the pointer."""
        click(self.s, self.find(role_name, label))

    def entry(self, label):
        hits = [a for a in self.find_all(None, label)
                if role(a) in ("text", "password text", "spin button", "entry")]
        if not hits:
            raise LookupError(f"no entry named {label!r} in {self.name!r}")
        return hits[0]

    def fill(self, label, text):
        set_text(self.entry(label), text)

    def list(self, label):
        hits = [a for a in self.find_all(None, label) if role(a) in LIST_ROLES]
        if not hits:
            raise LookupError(f"no list named {label!r} in {self.name!r}")
        return List(hits[0])

    def combo(self, label):
        return self.find("combo box", label)

    def labels(self):
        return [name(a) for a in self.find_all("label")]

    def tab(self, title):
        """Shows a notebook page by its tab's title."""
        tab = self.find("page tab", title)
        tabs = tab.parent
        index = [name(c) for c in children(tabs)].index(title)
        choose(tabs, index)
        wait_for(lambda: has_state(tab, atspi().STATE_SELECTED), 5, f"the tab {title!r}")

    def xid(self):
        """The X window: found by title among the program's, and by place
        when several share the title (a question over the main window)."""
        ids = self.s.xdo("search", "--all", "--onlyvisible", "--pid", str(self.pid),
                         "--name", "^" + re.escape(self.name) + "$", check=False)
        if len(ids) <= 1:
            return ids[0] if ids else None
        x, y, w, h = self.geometry()
        for i in ids:
            if self.s.x_geometry(i) == (x, y, w, h):
                return i
        return ids[-1]

    def focus(self):
        """The keyboard focus on this window, as a click on it would give."""
        if self.active():
            return
        xid = wait_for(self.xid, 10, f"the X window of {self.name!r}")
        self.s.xdo("windowfocus", "--sync", xid, check=False)
        wait_for(self.active, 10, f"{self.name!r} active")

    def key(self, *keys):
        self.focus()
        self.s.xdo("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.focus()
        self.s.xdo("type", "--delay", "5", text)

    def message(self):
        """The text of a question or message: its labels, in order."""
        return "\n".join(t for t in self.labels() if t)


class Main(Window):
    """The main window, whose display is drawn: its texts are read from the
    drawing area's accessible description, one "what : text" a line."""

    def area(self):
        return self.find("drawing area", DISPLAY_NAME)

    def description(self):
        try:
            return self.area().description or ""
        except LookupError:
            return ""

    def display(self):
        """{"Scénario": ..., "Décompte": ..., "Information": ...} and the
        steps under "Étapes", as the display shows them now."""
        out = {"Étapes": [], "lines": []}
        for line in self.description().split("\n"):
            if not line:
                continue
            out["lines"].append(line)
            what, sep, text = line.partition(" : ")
            if not sep:
                continue
            if what == "Étape":
                out["Étapes"].append(text)
            else:
                out.setdefault(what, text)
        return out

    def countdown(self):
        return self.display().get("Décompte", "")

    def wait_display(self, cond, timeout=10, what="the display"):
        """cond(display()) true, the first such display returned."""
        def look():
            d = self.display()
            return d if cond(d) else None
        return wait_for(look, timeout, what)


def seconds(mmss):
    """06:30 -> 390."""
    m, s = mmss.split(":")
    return int(m) * 60 + int(s)


class Session:
    """One test: a temporary HOME, a display, a bus, the program's runs."""

    def __init__(self, args, name):
        self.args = args
        self.name = name
        self.home = tempfile.mkdtemp(prefix=f"tempiro-e2e-{name}-")
        self.fakebin = os.path.join(self.home, "fakebin")
        os.makedirs(self.fakebin)
        self.runtime = os.path.join(self.home, "run")
        os.makedirs(self.runtime, mode=0o700)
        self.inhibit_log = os.path.join(self.home, "inhibit.log")
        self.dialog_log = os.path.join(self.home, "dialogs.log")
        self.write_fake_inhibitor()
        self.proc = None
        self.procs = []  # every run of the program
        self.cleanups = []
        self.program_env = {}  # extra variables for the program only
        self.extra_args = []   # arguments added to every start, e.g. csv=
        os.makedirs(args.screens, exist_ok=True)
        self.display = Display()
        bus_env = self.base_env()
        bus_env.pop("DISPLAY")
        self.bus = SessionBus(bus_env)
        # pyatspi reads them when it first connects.
        os.environ["DISPLAY"] = self.display.name
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        os.environ["XDG_RUNTIME_DIR"] = self.runtime
        os.environ.pop("NO_AT_BRIDGE", None)

    def write_fake_inhibitor(self, body=None):
        path = os.path.join(self.fakebin, "systemd-inhibit")
        if body is None:
            body = ('#!/bin/sh\necho "start $$ $*" >> "%s"\n'
                    'trap \'echo "stop $$" >> "%s"; exit 0\' TERM\n'
                    'while :; do sleep 0.1; done\n') % (self.inhibit_log, self.inhibit_log)
        with open(path, "w") as f:
            f.write(body)
        os.chmod(path, 0o755)

    @property
    def data_folder(self):
        return os.path.join(self.home, ".local", "share", "Tempiro")

    @property
    def database(self):
        return os.path.join(self.data_folder, "Tempiro.db")

    def base_env(self):
        e = dict(os.environ)
        e.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "DISPLAY": self.display.name,
            "PATH": self.fakebin + ":" + e.get("PATH", "/usr/bin:/bin"),
            "LC_ALL": e.get("LC_ALL", "C.UTF-8"),
        })
        for v in ("WAYLAND_DISPLAY", "NO_AT_BRIDGE", "GTK_A11Y", "AT_SPI_BUS_ADDRESS"):
            e.pop(v, None)
        return e

    def env(self):
        e = self.base_env()
        e.update({
            "DBUS_SESSION_BUS_ADDRESS": self.bus.address,
            "SDL_AUDIODRIVER": e.get("SDL_AUDIODRIVER", "dummy"),
            # The history of the questions asked, which the tree cannot give
            # once they are closed.
            "TEMPIRO_DIALOG_LOG": self.dialog_log,
        })
        return e

    def start(self, *argv, extra_env=None):
        env = self.env()
        env.update(self.program_env)
        if extra_env:
            env.update(extra_env)
        # Files, not pipes: nobody reads a pipe while the program runs, and a
        # full one would block it.
        self.stderr_path = os.path.join(self.home, "stderr.log")
        with open(self.stderr_path, "ab") as err:
            self.proc = subprocess.Popen([self.args.binary, *argv, *self.extra_args], env=env,
                                         cwd=self.home, stdout=subprocess.DEVNULL, stderr=err)
        self.procs.append(self.proc)
        return self.proc

    def start_shell(self, line):
        """A shell line in the program's environment (two starts on one
        line, as a user types them): the shell's process."""
        env = self.env()
        env.update(self.program_env)
        self.stderr_path = os.path.join(self.home, "stderr.log")
        with open(self.stderr_path, "ab") as err:
            proc = subprocess.Popen(["sh", "-c", line], env=env, cwd=self.home,
                                    stdout=subprocess.DEVNULL, stderr=err)
        self.procs.append(proc)
        return proc

    def stderr_text(self):
        try:
            with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except (OSError, AttributeError):
            return ""

    # -- The program's windows, through the tree

    def app(self, proc=None):
        """The program's application in the tree, None before it joins."""
        proc = proc or self.proc
        desktop = atspi().Registry.getDesktop(0)
        for a in children(desktop):
            try:
                if a.get_process_id() == proc.pid:
                    return a
            except Exception:
                continue
        return None

    def windows(self, proc=None):
        """The program's top-level windows on screen, oldest first."""
        proc = proc or self.proc
        app = self.app(proc)
        if app is None:
            return []
        pyatspi = atspi()
        out = []
        for a in children(app):
            if role(a) in TOP_ROLES and has_state(a, pyatspi.STATE_SHOWING):
                kind = Main if role(a) == "frame" and name(a) == TITLE else Window
                out.append(kind(self, a, proc.pid))
        return out

    def _alive_check(self, proc):
        proc = proc or self.proc
        if proc is not None and proc.poll() is not None:
            raise AssertionError(f"the program ended (status {proc.returncode})")

    def wait_window(self, name_is=TITLE, role_name=None, timeout=20, proc=None, pred=None):
        """The newest top-level window of that name (a string, or a pattern
        for the whole name) and role."""
        def look():
            self._alive_check(proc)
            hits = [w for w in self.windows(proc)
                    if _matches(name_is, w.name) and (role_name is None or role(w.acc) == role_name)
                    and (pred is None or pred(w))]
            return hits[-1] if hits else None
        return wait_for(look, timeout, f"a window {getattr(name_is, 'pattern', name_is)!r}")

    def wait_gone(self, window, timeout=20):
        wait_for(lambda: not window.showing(), timeout, f"{window.name!r} closed")

    def wait_no_window(self, name_is, timeout=20, proc=None):
        wait_for(lambda: not [w for w in self.windows(proc) if _matches(name_is, w.name)],
                 timeout, f"no window {getattr(name_is, 'pattern', name_is)!r}")

    def main(self, proc=None, timeout=20):
        return self.wait_window(TITLE, "frame", timeout, proc)

    def question(self, title=TITLE, timeout=20, proc=None):
        """The newest message or question on screen (a message dialog, or a
        prompt: a dialog with an entry) of that title."""
        return self.wait_window(title, timeout=timeout, proc=proc,
                                pred=lambda w: role(w.acc) == "alert" or _is_prompt(w))

    def only_main(self, timeout=20, proc=None):
        """The main window, once it is the only window: every question of
        the start-up is answered."""
        def look():
            self._alive_check(proc)
            ws = self.windows(proc)
            if len(ws) == 1 and isinstance(ws[0], Main):
                return ws[0]
            return None
        return wait_for(look, timeout, "the main window alone")

    # -- X

    def xdo(self, *argv, check=True):
        r = subprocess.run(["xdotool", *argv], env=self.env(), capture_output=True, text=True)
        if check and r.returncode != 0:
            raise RuntimeError(f"xdotool {argv}: {r.stderr}")
        return r.stdout.split()

    def x_geometry(self, xid):
        out = self.xdo("getwindowgeometry", "--shell", xid, check=False)
        v = dict(item.split("=", 1) for item in out if "=" in item)
        try:
            return (int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"]))
        except KeyError:
            return None

    def screenshot(self, name):
        path = os.path.join(self.args.screens, f"{self.name}-{name}.png")
        subprocess.run(["import", "-display", self.display.name, "-window", "root", path],
                       env=self.env(), check=False, capture_output=True)
        return path

    def pixels(self, path, x, y, w, h):
        """The (r, g, b) of every pixel of a region of a screenshot, row by row."""
        raw = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                              "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        return [tuple(raw[i:i + 3]) for i in range(0, len(raw) - 2, 3)]

    # -- The program's runs

    def wait_exit(self, timeout=20):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not exit")

    def kill9(self, proc=None):
        proc = proc or self.proc
        proc.send_signal(signal.SIGKILL)
        proc.wait(10)

    def db(self, path=None):
        return sqlite3.connect(path or self.database, timeout=10)

    def query(self, sql, params=(), path=None):
        con = self.db(path)
        try:
            return con.execute(sql, params).fetchall()
        finally:
            con.close()

    def dialogs(self):
        """(title, text) of every message and prompt asked so far."""
        if not os.path.exists(self.dialog_log):
            return []
        out = []
        with open(self.dialog_log, encoding="utf-8") as f:
            for line in f:
                title, _, text = line.rstrip("\n").partition("\t")
                text = text.replace("\\\\", "\x00").replace("\\n", "\n").replace("\x00", "\\")
                out.append((title, text))
        return out

    def inhibitors(self):
        if not os.path.exists(self.inhibit_log):
            return []
        with open(self.inhibit_log) as f:
            return [line.split() for line in f if line.strip()]

    def close(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait(5)
        for undo in reversed(self.cleanups):
            undo()
        # What is left is this test's: a killed program's inhibitor, the
        # accessibility bus and registry, the session bus. Xvfb goes last.
        for pid in descendants():
            if pid != self.display.proc.pid:
                end_pid(pid)
        self.display.close()
        shutil.rmtree(self.home, ignore_errors=True)


def _is_prompt(w):
    return role(w.acc) == "dialog" and bool(find_all(w.acc, "text"))


def row_with(lst, cells, timeout=10):
    """0-based row of the list whose first cells read these texts (as shown:
    "20 °C", "21,5 °C"), once it is listed. A line's developer, film,
    dilution, ISO and temperature are its key: one row at most."""
    want = list(cells)

    def look():
        hits = [i for i, r in enumerate(lst.rows()) if r[:len(want)] == want]
        assert len(hits) <= 1, (want, hits)
        return hits[0] + 1 if hits else None
    return wait_for(look, timeout, f"the row {want}") - 1


def quit_held_run(s, main):
    """Escape on a run held (a step paused, steps done, a correction): the
    program asks first, "Non" by default; Oui (alt+o) quits cleanly."""
    main.key("Escape")
    q = s.question()
    assert q.message().startswith("Une séance est en cours : "), q.message()
    q.key("alt+o")
    assert s.wait_exit() == 0


def pass_first_start(s, *argv):
    """First start: the disclaimer answered with Escape (which declines the
    night display it offers); the main window ready, alone."""
    s.start(*argv)
    q = s.question()
    q.key("Escape")
    return s.only_main()


def _run_one(args, test):
    name = test.__name__
    become_subreaper()
    s = Session(args, name.replace("test_", ""))
    t0 = time.monotonic()
    try:
        test(s)
        print(f"ok   {name} ({time.monotonic() - t0:.1f} s)", flush=True)
        return 0
    except Exception as exc:  # report with what the screen and the program said
        shot = s.screenshot("failure")
        try:
            tree = [f"{role(w.acc)} {w.name!r}" for w in s.windows()]
        except Exception:
            tree = "?"
        print(f"FAIL {name}: {exc!r}\n{traceback.format_exc()}  windows: {tree}\n"
              f"  screenshot: {shot}\n  stderr: {s.stderr_text()[-2000:]}", flush=True)
        return 1
    finally:
        s.close()


def run(tests):
    """With --only NAME: that test, here. Without: each test in a process
    of its own (its own display, bus and accessibility connection), one
    after the other."""
    args = parse_args()
    if args.only:
        hits = [t for t in tests if t.__name__ == args.only]
        if not hits:
            print(f"no test {args.only}")
            sys.exit(2)
        failed = _run_one(args, hits[0])
        print(f"{1 - failed} passed, {failed} failed")
        sys.exit(failed)
    failed = 0
    for t in tests:
        r = subprocess.run([SYSTEM_PYTHON, sys.argv[0], *sys.argv[1:], "--only", t.__name__])
        failed += r.returncode != 0
    print(f"{len(tests) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)
