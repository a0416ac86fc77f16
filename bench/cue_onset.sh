#!/usr/bin/env bash
# BENCH cue_onset_error_ms: the real program with SDL's disk audio driver on
# a 20 s step agitated every 5 s; where each cue begins in the file written,
# against the instant the program planned for it (bench_cue_onset.cpp says
# how the file is placed in time). Needs DISPLAY (bench/run provides an Xvfb).
#   CUE_ONSET_DETAIL=1 prints every cue's error.
set -uo pipefail
build=${1:-build}
helper="$build/bench/bench_cue_onset"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work" NO_AT_BRIDGE=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" \
  TEMPIRO_CUE_LOG="$work/cues.log"
"$helper" make-db "$work/bench.db" || exit 1

"$helper" watch "$work/audio.raw" "$work/writes.txt" &
pids+=($!)
for _ in $(seq 100); do grep -q ready "$work/writes.txt" 2>/dev/null && break; sleep 0.05; done

"$build/tempiro" "$work/bench.db" >/dev/null 2>"$work/stderr.log" &
pid=$!
pids+=($pid)
win=""
for _ in $(seq 200); do
  win=$(xdotool search --onlyvisible --name '^Timer labo photo$' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "cue_onset: no window" >&2; exit 1; }
sleep 1
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key --clearmodifiers space
# The step ends 20 s later; its last phrase a second after that.
for _ in $(seq 300); do grep -q ' end ' "$work/cues.log" 2>/dev/null && break; sleep 0.1; done
sleep 2
xdotool key --clearmodifiers Escape
wait "$pid" 2>/dev/null
detail=""
[ "${CUE_ONSET_DETAIL:-0}" = 1 ] && detail=--detail
"$helper" analyse "$work/audio.raw" "$work/writes.txt" "$work/cues.log" $detail
[ -n "${CUE_ONSET_KEEP:-}" ] && cp "$work/audio.raw" "$work/writes.txt" "$work/cues.log" "$CUE_ONSET_KEEP"/
exit 0
