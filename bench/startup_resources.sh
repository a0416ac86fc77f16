#!/usr/bin/env bash
# BENCH startup_unchanged_resources: exec to the first drawn frame of the
# main window with a CSV folder of 100 resource files (100 000 lines in all)
# that were imported at an earlier start and have not changed since, against
# the same start with an empty CSV folder and the same database content.
# Unchanged files must cost only their fingerprint. Median of the runs.
set -uo pipefail
build=${1:-build}
runs=${RUNS:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_make_startup_db" "$work/files.db" || exit 1
export HOME="$work" SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1 TEMPIRO_FIRST_FRAME_EXIT=1

# 100 development-time files of 1000 lines: 50 films, 5 dilutions, 4 ISO.
mkdir -p "$work/csv" "$work/empty"
for f in $(seq -w 1 100); do
  awk -v dev="$f" 'BEGIN {
    print "Film;Dilution;ISO;Temps;Température"
    for (film = 1; film <= 50; film++)
      for (d = 0; d < 5; d++)
        for (i = 0; i < 4; i++) {
          s = 240 + film * 7 + d * 60 + i * 90 + dev
          printf "Film %d %s;1+%d;%d;%d:%02d min;20 °C\n", film, dev, d * 10 + 9, 100 * 2 ^ i, s / 60, s % 60
        }
  }' > "$work/csv/Révélateur $f.csv"
done

measure() { # prints microseconds from exec to first frame
  local t0 out
  t0=$(date +%s%6N)
  out=$("$@" 2>/dev/null | grep -m1 first-frame)
  echo $(( ${out#first-frame } - t0 ))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# The first start imports the files; both databases then hold the same data.
"$build/tempiro" "$work/files.db" "csv=$work/csv" >/dev/null 2>&1
rm -f "$work/files.db.lock"
cp "$work/files.db" "$work/empty.db"

for _ in $(seq "$runs"); do
  rm -f "$work/files.db.lock" "$work/empty.db.lock"
  echo "f $(measure "$build/tempiro" "$work/files.db" "csv=$work/csv")"
  echo "e $(measure "$build/tempiro" "$work/empty.db" "csv=$work/empty")"
done > "$work/times"
prog=$(awk '$1 == "f" {print $2}' "$work/times" | median)
base=$(awk '$1 == "e" {print $2}' "$work/times" | median)
awk -v p="$prog" -v b="$base" 'BEGIN { printf "BENCH startup_unchanged_resources %.1f ms baseline %.1f ms ratio %.2f\n", p/1000, b/1000, p/b }'
