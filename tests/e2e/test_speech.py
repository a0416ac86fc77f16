"""Spoken cues and cues on their instants, on the real program: SDL's disk
driver writes the mix to a file, and TEMPIRO_CUE_LOG tells what was sounded
and when. Without the speech module the program times and rings as it did."""
import os
import shutil
import struct
import wave

import harness
from harness import wait_for

RATE = 44100  # the program opens the output at 44.1 kHz, stereo, 32-bit floats
FRAME = 8     # bytes of one stereo frame
LATENCY_MS = 35  # 1.5 buffers of 1024 frames at 44.1 kHz: what the program starts cues ahead by


def add_scenario(s, steps, settings=()):
    """A scenario of (label, seconds, kind, plan) steps, selected at the next start."""
    con = s.db()
    with con:
        cur = con.execute("INSERT INTO developments (name, sort_order) VALUES ('Parlé', -1)")
        dev = cur.lastrowid
        for pos, (label, sec, kind, plan) in enumerate(steps, 1):
            con.execute("INSERT INTO steps (development_id, position, label, duration_sec, "
                        "agit_mode, agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec, "
                        "kind) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        (dev, pos, label, sec, *plan, kind))
        for key, value in (("selected_development_id", str(dev)), *settings):
            con.execute("INSERT OR REPLACE INTO settings (setting_key, setting_value) "
                        "VALUES (?, ?)", (key, value))
    con.close()


def read_cue_log(path):
    """[(instant_us, sounded_us, kind, value, sound, phrase)]"""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return []
    out = []
    for line in lines:
        parts = line.split(" ", 5)
        out.append((int(parts[0]), int(parts[1]), parts[2], int(parts[3]), parts[4] == "1",
                    parts[5] if len(parts) > 5 else ""))
    return out


def save_wav(raw, name, s):
    """The disk driver's file as a WAV beside the screenshots, to listen to."""
    out = os.path.join(s.args.screens, name + ".wav")
    with open(raw, "rb") as f:
        data = f.read()
    floats = struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4])
    pcm = struct.pack("<%dh" % len(floats),
                      *(max(-32768, min(32767, int(x * 32767))) for x in floats))
    with wave.open(out, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm)
    return data


def loud_after(data, frame):
    """Loud samples in the file from that frame on."""
    chunk = data[frame * FRAME:]
    samples = struct.unpack("<%df" % (len(chunk) // 4), chunk[: len(chunk) // 4 * 4])
    return sum(1 for x in samples if abs(x) > 0.03)


# A 16 s developer: agitation 6 s at the start, then 2 s every 5 s (at 10 s
# only: 15 + 2 would pass the end), drained 3 s before the end.
DEVELOPER = ("Révélateur", 16, 2, (2, 6, 5, 2, 0))
STOP_BATH = ("Bain d'arrêt", 30, 0, (0, 0, 0, 0, 0))


def test_phrases_and_cues_on_their_instants(s):
    harness.pass_first_start(s)
    s.only_main().key("Escape")
    assert s.wait_exit() == 0
    add_scenario(s, [DEVELOPER, STOP_BATH], [("drain_sec", "3")])
    raw = os.path.join(s.home, "audio.raw")
    log = os.path.join(s.home, "cues.log")
    s.start(extra_env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw,
                       "TEMPIRO_CUE_LOG": log})
    main = s.only_main()
    main.wait_display(lambda d: d.get("Scénario") == "Parlé", what="the spoken scenario")
    main.key("space")
    wait_for(lambda: any(c[2] == "end" for c in read_cue_log(log)), timeout=30,
             what="the end of the developer")
    cues = read_cue_log(log)
    said = [(c[2], c[5]) for c in cues if c[5]]
    assert said == [("agitation", "Agitez"), ("agitation-end", "Stop"), ("agitation", "Agitez"),
                    ("drain", "Vidangez"), ("end", "Bain d'arrêt")], cues
    assert [c[3] for c in cues if c[2] == "tick"] == [5, 4, 3, 2, 1], cues
    end = [c for c in cues if c[2] == "end"][0]
    assert end[4], "the bell rings with the name"
    # Every cue after the start is started ahead of its instant by the
    # output's latency, by a one-shot of its own, not by the next pass.
    start = cues[0][0]
    for instant, sounded, kind, value, sound, phrase in cues:
        if instant == start:
            continue
        early_ms = (instant - sounded) / 1000
        assert LATENCY_MS - 15 <= early_ms <= LATENCY_MS + 2, (kind, value, early_ms, cues)
    # The instants themselves are the step's: agitations at 0, 6, 10, 12 s,
    # "Vidangez" at 13 s, the end at 16 s.
    at = {(c[2], c[3]): round((c[0] - start) / 1000) for c in cues}
    assert at[("drain", 3)] == 13000 and at[("end", 0)] == 16000, at

    # The time-left key, about the next step now selected (30 s).
    main.wait_display(lambda d: d.get("Étape sélectionnée") == "Bain d'arrêt",
                      what="the next step selected")
    size = os.path.getsize(raw)
    wait_for(lambda: os.path.getsize(raw) > size + 3 * RATE * FRAME, timeout=10,
             what="3 s more audio")
    quiet_from = os.path.getsize(raw) // FRAME
    main.key("v")
    wait_for(lambda: os.path.getsize(raw) > quiet_from * FRAME + 2 * RATE * FRAME, timeout=10,
             what="2 s of audio after V")
    # The developer done, the stop bath to go: Escape asks first.
    main.key("Escape")
    s.question().key("alt+o")
    assert s.wait_exit() == 0
    data = save_wav(raw, "spoken-cues", s)
    shutil.copy2(log, os.path.join(s.args.screens, "spoken-cues.log"))
    assert loud_after(data, quiet_from) > 2000, "V said the time left"


def test_without_the_speech_module_the_cues_sound_as_before(s):
    # The program as installed without the speech module beside it.
    build = os.path.dirname(s.args.binary)
    bare = os.path.join(s.home, "bare")
    os.makedirs(bare)
    for name in ("tempiro", "tempiro-sound.so"):
        shutil.copy2(os.path.join(build, name), bare)
    shutil.copytree(os.path.join(build, "resources"), os.path.join(bare, "resources"))
    s.args.binary = os.path.join(bare, "tempiro")

    harness.pass_first_start(s)
    s.only_main().key("Escape")
    assert s.wait_exit() == 0
    add_scenario(s, [("Arrêt", 6, 0, (0, 0, 0, 0, 0)), STOP_BATH])
    log = os.path.join(s.home, "cues.log")
    s.start(extra_env={"TEMPIRO_CUE_LOG": log})
    main = s.only_main()
    main.wait_display(lambda d: d.get("Scénario") == "Parlé", what="the scenario")
    main.key("t")
    tools = s.wait_window("Outils")
    tools.tab("Sons")
    why = ("Annonces parlées indisponibles : le module de synthèse vocale (tempiro-speech.so) "
           "n'est pas installé.")
    wait_for(lambda: any(l.startswith(why) for l in tools.labels()), what="why there is no voice")
    s.screenshot("sounds-without-voice")
    tools.key("Escape")
    s.wait_gone(tools)

    main.key("space")
    wait_for(lambda: any(c[2] == "end" for c in read_cue_log(log)), timeout=15, what="the end")
    cues = read_cue_log(log)
    assert [(c[2], c[3]) for c in cues] == [("tick", 5), ("tick", 4), ("tick", 3), ("tick", 2),
                                            ("tick", 1), ("end", 0)], cues
    assert all(not c[5] for c in cues) and cues[-1][4], "no phrase, the bell rings"
    main.wait_display(lambda d: d.get("Étape sélectionnée") == "Bain d'arrêt",
                      what="the next step selected")
    main.key("v")
    d = main.wait_display(lambda d: d.get("Information", "").startswith("Annonces parlées "
                                                                        "indisponibles"),
                          what="the time left told on the information line")
    assert d["Information"].endswith(": il reste 00:30"), d
    # The developer done, the stop bath to go: Escape asks first.
    main.key("Escape")
    s.question().key("alt+o")
    assert s.wait_exit() == 0


if __name__ == "__main__":
    harness.run([test_phrases_and_cues_on_their_instants,
                 test_without_the_speech_module_the_cues_sound_as_before])
