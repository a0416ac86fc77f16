#!/usr/bin/env bash
# BENCH countdown_cpu: CPU time of the real program while a step counts down,
# as a share of one core, against the same program idle with no step running.
# Needs DISPLAY (bench/run provides an Xvfb).
set -uo pipefail
build=${1:-build}
secs=${COUNTDOWN_SECONDS:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1
"$build/bench/bench_make_startup_db" "$work/bench.db" >/dev/null || exit 1
hz=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Prints the share of one core (percent) the program used over $secs seconds;
# $1 = "run" presses Space first.
measure() {
  rm -f "$work/bench.db.lock"
  "$build/tempiro" "$work/bench.db" >/dev/null 2>&1 &
  local pid=$!
  local win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name '^Timer labo photo$' 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  sleep 1
  if [ "$1" = run ]; then
    xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool key --clearmodifiers space
  fi
  sleep 1
  local a b
  a=$(cpu_ticks "$pid")
  sleep "$secs"
  b=$(cpu_ticks "$pid")
  kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  awk -v d="$((b - a))" -v hz="$hz" -v s="$secs" 'BEGIN { printf "%.3f", 100 * d / hz / s }'
}

run=$(measure run)
idle=$(measure idle)
awk -v r="$run" -v i="$idle" 'BEGIN { ratio = (i > 0) ? r / i : 0; printf "BENCH countdown_cpu %.3f %%core baseline %.3f %%core ratio %.2f\n", r, i, ratio }'
