"""End-to-end harness: the real tempiro binary on its own Xvfb display, a
temporary HOME, xdotool for the keys, ImageMagick's import for screenshots,
and a fake systemd-inhibit first on PATH."""
import argparse
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

TITLE = "Timer labo photo"


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--binary", required=True, type=os.path.abspath)
    p.add_argument("--screens", default="build/screens")
    return p.parse_args()


class Display:
    """An Xvfb server on a free display number. -noreset: by default the
    server starts over each time its last client leaves, which drops the
    keyboard settings a test made with xset and refuses the connections made
    meanwhile (an xdotool call, the program's own start)."""

    def __init__(self, width=1280, height=1024):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        self.name = ":" + number.decode().strip()

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()


class Session:
    """One temporary HOME shared by the runs of a test."""

    def __init__(self, args, name):
        self.args = args
        self.name = name
        self.home = tempfile.mkdtemp(prefix=f"tempiro-e2e-{name}-")
        self.fakebin = os.path.join(self.home, "fakebin")
        os.makedirs(self.fakebin)
        self.inhibit_log = os.path.join(self.home, "inhibit.log")
        self.dialog_log = os.path.join(self.home, "dialogs.log")
        self.write_fake_inhibitor()
        self.display = Display()
        self.proc = None
        self.cleanups = []
        self.program_env = {}  # extra variables for the program only
        self.extra_args = []   # arguments added to every start, e.g. csv=
        os.makedirs(args.screens, exist_ok=True)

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

    def env(self):
        e = dict(os.environ)
        e.update({
            "HOME": self.home,
            "DISPLAY": self.display.name,
            "PATH": self.fakebin + ":" + e.get("PATH", "/usr/bin:/bin"),
            "SDL_AUDIODRIVER": e.get("SDL_AUDIODRIVER", "dummy"),
            "LC_ALL": e.get("LC_ALL", "C.UTF-8"),
            "NO_AT_BRIDGE": "1",
            "GTK_A11Y": "none",
            "TEMPIRO_DIALOG_LOG": self.dialog_log,
        })
        e.pop("WAYLAND_DISPLAY", None)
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
                                         cwd=self.home,
                                         stdout=subprocess.DEVNULL, stderr=err)
        return self.proc

    def stderr_text(self):
        try:
            with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except (OSError, AttributeError):
            return ""

    def xdo(self, *argv, check=True):
        r = subprocess.run(["xdotool", *argv], env=self.env(), capture_output=True, text=True)
        if check and r.returncode != 0 and "search" not in argv:
            raise RuntimeError(f"xdotool {argv}: {r.stderr}")
        return r.stdout.split()

    def windows(self, name=TITLE):
        return self.xdo("search", "--onlyvisible", "--name", "^" + name + "$", check=False)

    def wait_windows(self, count, name=TITLE, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            ids = self.windows(name)
            if len(ids) >= count:
                time.sleep(0.3)  # let it draw
                return self.windows(name)
            if self.proc and self.proc.poll() is not None:
                break
            time.sleep(0.1)
        raise AssertionError(f"expected {count} window(s) '{name}', saw {self.windows(name)}")

    def wait_window_count(self, count, name=TITLE, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if len(self.windows(name)) == count:
                return
            time.sleep(0.1)
        raise AssertionError(f"expected exactly {count} window(s) '{name}', saw {self.windows(name)}")

    def key(self, window, *keys):
        self.xdo("windowfocus", "--sync", window, check=False)
        time.sleep(0.05)
        for k in keys:
            self.xdo("key", "--clearmodifiers", k)
            time.sleep(0.08)

    def type_text(self, window, text):
        self.xdo("windowfocus", "--sync", window, check=False)
        self.xdo("type", "--delay", "20", text)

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

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen."""
        out = self.xdo("getwindowgeometry", "--shell", window)
        values = dict(item.split("=", 1) for item in out if "=" in item)
        return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))

    def wait_exit(self, timeout=20):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not exit")

    def kill9(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait(10)

    def db(self, path=None):
        con = sqlite3.connect(path or self.database, timeout=10)
        return con

    def query(self, sql, params=(), path=None):
        con = self.db(path)
        try:
            return con.execute(sql, params).fetchall()
        finally:
            con.close()

    def dialogs(self):
        """(title, text) of every message and prompt shown so far."""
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
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(5)
        for undo in reversed(self.cleanups):
            undo()
        # A killed program leaves its inhibitor behind, as a crash would.
        subprocess.run(["pkill", "-f", self.fakebin], check=False)
        self.display.close()
        shutil.rmtree(self.home, ignore_errors=True)


# The lists of published lines are filled by this query (the chooser of the
# wizard and the editor adds "WHERE t.developer_id = ? AND f.name LIKE ?
# ORDER BY f.name, t.dilution, t.temperature_c", the time manager "WHERE
# f.name LIKE ? OR d.name LIKE ? ORDER BY d.name, f.name, t.dilution,
# t.temperature_c"). Lines that differ only by ISO sort in the order SQLite
# returns them, so a test finds its row by running the same statement on the
# same file rather than by counting rows on a screenshot.
LINE_SELECT = ("SELECT t.id, d.name, f.name, t.dilution, t.iso, t.temperature_c, t.duration_sec, "
               "t.source, t.user_modified FROM dev_times t JOIN films f ON f.id = t.film_id "
               "JOIN developers d ON d.id = t.developer_id ")


def wait_for(cond, timeout=10, what="condition"):
    """Polls cond every 0.1 s; its first true value, or a failure after timeout s."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = cond()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def row_of_line(s, where_order, params, developer, film, dilution, iso, temperature):
    """0-based row of one line in a list filled by LINE_SELECT + where_order."""
    rows = s.query(LINE_SELECT + where_order, params)
    hits = [i for i, r in enumerate(rows)
            if r[1:5] == (developer, film, dilution, iso) and abs(r[5] - temperature) < 0.001]
    assert len(hits) == 1, (developer, film, dilution, iso, temperature, hits)
    return hits[0]


def select_row(s, window, index):
    """With the keyboard focus in a list: its row `index` (0-based) selected,
    whatever the fonts make of the rows' height."""
    s.key(window, "Home", *(["Down"] * index))
    time.sleep(0.3)


def pass_first_start(s):
    """First start: answer the disclaimer (closing it declines the night
    display it offers), leave the main window ready."""
    s.start()
    ids = s.wait_windows(2)
    s.key(ids[-1], "Escape")
    s.wait_window_count(1)
    return s.windows()[0]


def run(tests):
    args = parse_args()
    failed = 0
    for t in tests:
        name = t.__name__
        s = Session(args, name.replace("test_", ""))
        try:
            t(s)
            print(f"ok   {name}")
        except Exception as exc:  # report and go on with the next test
            failed += 1
            shot = s.screenshot("failure")
            err = s.stderr_text()[-2000:]
            print(f"FAIL {name}: {exc}\n  screenshot: {shot}\n  stderr: {err}")
        finally:
            s.close()
    print(f"{len(tests) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)
