"""Crash soak: start a step, kill -9 at a random moment, restart, many times.
After each kill the database passes the integrity check; the restart asks
exactly one question, the resume, which names the running step with its
remaining time (within a second) or how long ago it ended; no record of a
step that finished before the kill is lost, and a step that ended while the
program was down is recorded when the resume is accepted, and only then.

SOAK_RUNS runs in all (50 by default), shared among the shards ctest runs
side by side (--shard I/N), each with its own HOME, display and bus and
its own random kill moments (SOAK_SEED plus the shard)."""
import os
import random
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import harness  # noqa: E402

RUNS = int(os.environ.get("SOAK_RUNS", "50"))
SEED = int(os.environ.get("SOAK_SEED", "20261218"))
STEPS = [("Révélateur court", 2), ("Arrêt court", 3), ("Fixateur court", 4), ("Lavage court", 5)]


def local_now():
    """The program's wall clock: a UTC instant, whole seconds."""
    return int(time.time())


def shard_runs(shard):
    """This shard's share of the RUNS runs: I/N takes runs I, I + N, ..."""
    index, count = (int(x) for x in shard.split("/"))
    return len(range(index, RUNS, count)), SEED + index


def prepare(s):
    main = harness.pass_first_start(s)
    main.key("Escape")
    assert s.wait_exit() == 0
    con = s.db()
    con.execute("INSERT INTO developments (name, sort_order) VALUES ('Soak', 0)")
    dev = con.execute("SELECT last_insert_rowid()").fetchone()[0]
    for pos, (label, dur) in enumerate(STEPS, 1):
        con.execute("INSERT INTO steps (development_id, position, label, duration_sec, kind) "
                    "VALUES (?, ?, ?, ?, ?)", (dev, pos, label, dur, 2 if pos == 1 else 0))
    con.execute("INSERT OR REPLACE INTO settings VALUES ('selected_development_id', ?)", (str(dev),))
    con.commit()
    con.close()


def parse_left(text):
    m = re.search(r"\(il reste (\d+):(\d+)\)", text)
    return int(m.group(1)) * 60 + int(m.group(2)) if m else None


def parse_ago(text):
    """Seconds of "(terminée il y a 1 min 5 s)", "(... 45 s)", "(... 2 min)"."""
    m = re.search(r"\(terminée il y a (?:(\d+) min)? ?(?:(\d+) s)?\)", text)
    if not m:
        return None
    return int(m.group(1) or 0) * 60 + int(m.group(2) or 0)


def records_of(s, label, end_epoch):
    return s.query("SELECT COUNT(*) FROM run_log WHERE step_label = ? AND finished_at = ?",
                   (label, end_epoch))[0][0]


def test_crash_soak(s):
    prepare(s)
    runs, seed = shard_runs(s.args.shard)
    rng = random.Random(seed)
    figures = {"runs": 0, "resumed": 0, "ended_while_down": 0, "declined": 0,
               "records_expected": 0, "max_left_error": 0, "questions": 0}
    for run in range(runs):
        state = s.query("SELECT running_index, end_epoch FROM run_state")
        steps = s.query("SELECT COUNT(*) FROM run_steps")[0][0]
        pending = bool(state) and steps > 0
        n0 = len(s.dialogs())
        s.start()
        answer_yes = run % 2 == 0
        ended_label = None
        if pending:
            # The killed run's lock names a process that is gone: the resume
            # is the first question and the only one.
            q = s.question()
            asked_at = local_now()
            text = q.message()
            assert s.dialogs()[n0:] == [(harness.TITLE, text)], (run, s.dialogs()[n0:])
            assert text.startswith("Une session interrompue a été retrouvée"), text
            running_index, end_epoch = state[0]
            if running_index >= 0:
                label = STEPS[running_index][0]
                assert "Étape en cours : " + label in text, (label, text)
                left = parse_left(text)
                if left is not None:
                    err = abs(left - (end_epoch - asked_at))
                    figures["max_left_error"] = max(figures["max_left_error"], err)
                    assert err <= 1, (left, end_epoch - asked_at, text)
                else:
                    ago = parse_ago(text)
                    assert ago is not None, text
                    assert abs(ago - (asked_at - end_epoch)) <= 1, (ago, asked_at, end_epoch)
                    figures["ended_while_down"] += 1
                    ended_label = (label, end_epoch)
                    assert records_of(s, label, end_epoch) == 0, "recorded before the answer"
            q.key("Return" if answer_yes else "Escape")
            figures["declined" if not answer_yes else "resumed"] += 1
        main = s.only_main()
        if ended_label and answer_yes:
            harness.wait_for(lambda: records_of(s, *ended_label) >= 1, timeout=5,
                             what="the record of the step that ended while down")
        running = s.query("SELECT running_index FROM run_state")
        if not running or running[0][0] < 0:
            main.key("space")
        # The countdown as saved: which step, and when it ends.
        now_state = harness.wait_for(lambda: [r for r in s.query(
            "SELECT running_index, end_epoch FROM run_state") if r[0] >= 0], what="a countdown")
        running_index, end_epoch = now_state[0]
        label = STEPS[running_index][0]
        # The program took the key: any question it would ask after the
        # resume has been asked by now.
        asked = s.dialogs()[n0:]
        figures["questions"] += len(asked)
        assert len(asked) == (1 if pending else 0), f"run {run}: questions {asked}"
        if ended_label:
            got = records_of(s, *ended_label)
            assert got == (1 if answer_yes else 0), (run, answer_yes, ended_label, got)
        # The kill at a random moment of the countdown.
        harness.wait_until(time.monotonic() + rng.uniform(0.3, 6.5))
        kill_wall = local_now()
        s.kill9()
        figures["runs"] += 1

        assert s.query("PRAGMA integrity_check") == [("ok",)], "integrity after kill %d" % run
        # Both instants are whole seconds: two apart is at least one real
        # second after the end, ten passes of the countdown.
        if kill_wall >= end_epoch + 2:
            figures["records_expected"] += 1
            rows = s.query("SELECT COUNT(*) FROM run_log WHERE step_label = ? AND "
                           "finished_at BETWEEN ? AND ?", (label, end_epoch - 2, end_epoch + 2))
            assert rows[0][0] >= 1, f"run {run}: the record of '{label}' (ended {end_epoch}) is lost"
    print(f"soak figures (shard {s.args.shard}, seed {seed}):", figures)


if __name__ == "__main__":
    harness.run([test_crash_soak])
