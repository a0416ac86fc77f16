"""The installed package: /usr/bin/tempiro finds its resources and sounds beside
the real executable, imports its starter data, counts down and quits cleanly."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import harness  # noqa: E402


def test_installed_program(s):
    raw = os.path.join(s.home, "audio.raw")
    s.program_env.update({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw})
    s.start()
    q = s.question()
    s.screenshot("installed-first-start")
    q.key("Escape")
    main = s.only_main()
    lines = s.query("SELECT COUNT(*) FROM dev_times")[0][0]
    files = s.query("SELECT COUNT(*) FROM csv_imports")[0][0]
    print(f"starter data: {lines} dev-time lines from {files} files")
    if os.path.isdir("/usr/lib/tempiro/resources/csv") and any(
            f.lower().endswith(".csv") for f in os.listdir("/usr/lib/tempiro/resources/csv")):
        assert lines > 0 and files > 0, "the starter data was imported"
    start = harness.seconds(main.display()["Décompte"])
    main.key("space")
    # Two seconds of a real countdown: the first agitation's melody plays.
    main.wait_display(lambda d: harness.seconds(d["Décompte"]) <= start - 2, timeout=10,
                      what="two seconds counted down")
    main.key("space")
    harness.quit_held_run(s, main)
    assert not os.path.exists(s.database + ".lock")
    data = open(raw, "rb").read() if os.path.exists(raw) else b""
    # The mix is written in 32-bit floating point.
    samples = struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4])
    assert sum(1 for x in samples if abs(x) > 0.015) > 1000, "the sounds were found and played"


if __name__ == "__main__":
    harness.run([test_installed_program])
