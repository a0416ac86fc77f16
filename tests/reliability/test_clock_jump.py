"""The wall clock moved by two hours during a countdown, as a time server
does after a boot or a user does by hand, then the program killed (kill -9)
and started again: the resume offers the time the bath really has left,
counted on the boot clock, whichever way the wall clock went. The clock is
moved with libfaketime (Debian's libfaketime), which moves the wall clock
alone and leaves the boot and monotonic clocks as they are."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import harness  # noqa: E402

# The thread-safe build: the program has threads of its own (sound, fonts).
FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1"
STEP = 600  # a ten-minute developer step


def parse_left(text):
    m = re.search(r"\(il reste (\d+):(\d+)\)", text)
    return int(m.group(1)) * 60 + int(m.group(2)) if m else None


def test_clock_moved_then_kill(s):
    if not os.path.exists(FAKETIME):
        print(f"skipped: {FAKETIME} is missing (Debian's libfaketime)")
        return
    offset = os.path.join(s.home, "faketime")
    with open(offset, "w") as f:
        f.write("+0\n")
    s.program_env.update({
        "LD_PRELOAD": FAKETIME,
        "FAKETIME_TIMESTAMP_FILE": offset,
        "FAKETIME_NO_CACHE": "1",
        "FAKETIME_DONT_FAKE_MONOTONIC": "1",
    })
    main = harness.pass_first_start(s)
    main.key("Escape")
    assert s.wait_exit() == 0
    s.query("SELECT 1")  # the base is there
    con = s.db()
    con.execute("UPDATE steps SET duration_sec = ? WHERE kind = 2", (STEP,))
    con.commit()
    con.close()

    for jump in ("-2h", "+2h"):
        with open(offset, "w") as f:
            f.write("+0\n")
        s.start()
        main = s.only_main()
        main.key("space")
        started = time.monotonic()
        harness.wait_for(lambda: [r for r in s.query("SELECT running_index FROM run_state")
                                  if r[0] == 0], what="the countdown saved")
        harness.wait_until(started + 2)
        with open(offset, "w") as f:
            f.write(jump + "\n")
        # A change saved on the moved clock, then the crash.
        saved_before = s.query("SELECT saved_at FROM run_state")[0][0]
        main.key("Down")
        harness.wait_for(lambda: abs(s.query("SELECT saved_at FROM run_state")[0][0] -
                                     saved_before) > 3600, what="a save on the moved clock")
        harness.wait_until(started + 4)
        s.kill9()

        asked = len(s.dialogs())
        s.start()
        q = s.question()
        text = q.message()
        elapsed = time.monotonic() - started
        s.screenshot("resume-after-" + jump.replace("-", "minus").replace("+", "plus"))
        assert text.startswith("Une session interrompue a été retrouvée"), text
        left = parse_left(text)
        assert left is not None, f"clock {jump}: {text}"
        assert abs(left - (STEP - elapsed)) <= 2, (jump, left, STEP - elapsed, text)
        assert s.dialogs()[asked:] == [(harness.TITLE, text)], s.dialogs()[asked:]
        q.key("Return")  # Yes
        main = s.only_main()
        d = main.wait_display(lambda d: d.get("État", "").startswith("EN COURS") or
                              d.get("État", "").startswith("AGITATION"), what="resumed")
        shown = harness.seconds(main.countdown())
        assert abs(shown - (STEP - (time.monotonic() - started))) <= 2, (jump, shown, d)
        main.key("Escape")
        s.question().key("alt+o")
        assert s.wait_exit() == 0
        # The next run starts without a saved countdown to resume.
        con = s.db()
        con.execute("DELETE FROM run_steps")
        con.execute("DELETE FROM run_state")
        con.commit()
        con.close()


if __name__ == "__main__":
    harness.run([test_clock_moved_then_kill])
