#!/usr/bin/env bash
# BENCH startup_first_frame: exec to the first drawn frame of the main window
# on a database of 20 000 dev-time lines and 200 scenarios, against a bare
# GTK window of the same size started the same way. Median of the runs.
set -uo pipefail
build=${1:-build}
runs=${RUNS:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_make_startup_db" "$work/bench.db" || exit 1
export HOME="$work" SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1 TEMPIRO_FIRST_FRAME_EXIT=1

measure() { # prints microseconds from exec to first frame
  local t0 out
  t0=$(date +%s%6N)
  out=$("$@" 2>/dev/null | grep -m1 first-frame)
  echo $(( ${out#first-frame } - t0 ))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

prog=$(for _ in $(seq "$runs"); do rm -f "$work/bench.db.lock"; measure "$build/tempiro" "$work/bench.db"; done | median)
base=$(for _ in $(seq "$runs"); do measure "$build/bench/bench_bare_window"; done | median)
awk -v p="$prog" -v b="$base" 'BEGIN { printf "BENCH startup_first_frame %.1f ms baseline %.1f ms ratio %.2f\n", p/1000, b/1000, p/b }'
