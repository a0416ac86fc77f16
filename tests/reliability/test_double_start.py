"""Two starts on one shell line, many times: exactly one main window each
time; the other start asks whether to go on with a base another Tempiro
has open, and answered No ends without touching the lock."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import harness  # noqa: E402

RUNS = int(os.environ.get("DOUBLE_START_RUNS", "50"))
HELD = "Cette base est déjà ouverte par un autre Tempiro en cours d'exécution :\n"


class Proc:
    """A process the shell started, seen as the harness sees its own."""

    def __init__(self, pid):
        self.pid = pid

    def poll(self):
        try:
            with open(f"/proc/{self.pid}/stat") as f:
                return None if f.read().rsplit(")", 1)[1].split()[0] != "Z" else 0
        except OSError:
            return 0


def test_two_starts_on_one_line(s):
    main = harness.pass_first_start(s)
    main.key("Escape")
    assert s.wait_exit() == 0
    binary = s.args.binary
    lock = s.database + ".lock"
    for run in range(RUNS):
        # The shell starts both at once and waits for both.
        shell = s.start_shell(f'"{binary}" & "{binary}" & wait')
        def both():
            found = [p for p in harness.descendants(shell.pid)
                     if harness.cmdline(p).startswith(binary)]
            return found if len(found) == 2 else None
        pids = harness.wait_for(both, what="both starts")
        procs = [Proc(p) for p in pids]

        def settled():
            mains = [p for p in procs if any(isinstance(w, harness.Main) and w.name == harness.TITLE
                                            and harness.role(w.acc) == "frame"
                                            for w in s.windows(p))]
            asking = [p for p in procs
                      if any(w.message().startswith(HELD) for w in s.windows(p)
                             if harness.role(w.acc) == "alert")]
            return (mains, asking) if len(mains) + len(asking) == 2 else None
        mains, asking = harness.wait_for(settled, timeout=30, what=f"run {run}: a window each")
        assert len(mains) == 1 and len(asking) == 1, f"run {run}: {len(mains)} main windows"
        body = open(lock).read()
        question = [w for w in s.windows(asking[0]) if harness.role(w.acc) == "alert"][0]
        question.key("Escape")  # No
        harness.wait_for(lambda: asking[0].poll() is not None, what="the second start ended")
        assert open(lock).read() == body, "the running one's lock, untouched"
        main = s.main(proc=mains[0])
        main.key("Escape")
        shell.wait(20)
        assert not os.path.exists(lock), f"run {run}: the lock left behind"
    print(f"{RUNS} double starts: one main window each time")


if __name__ == "__main__":
    harness.run([test_two_starts_on_one_line])
