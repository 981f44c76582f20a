#!/usr/bin/env bash
# The database benchmark. Makes a synthetic MPC orbit database of LINES orbit lines
# (default 1500000, about today's database) and, in the same run, converts it with the
# real kelvane, from the plain file and from its gzip-compressed copy, and runs the floor
# (mpcorb_floor: the same files, names and line lengths with the least work). Each run
# starts in an empty directory with its console output going to a file. Reports the wall
# time (median of REPEATS runs, default 3) and the peak resident memory of each, and the
# ratios against the floor and against the plain run. Not part of the test suite.
#
# Usage: bench/run_mpcorb_bench.sh [LINES] [REPEATS]
# The scratch directory goes under KELVANE_BENCH_DIR, TMPDIR or /tmp and needs about
# 5 GB free per million lines (one small file takes a block of the file system); it is
# removed at the end. Removing the million files of each run takes longer than the run:
# on ext4, 60000 lines take about a minute in all, 1.5 million lines about an hour.
set -euo pipefail

lines=${1:-1500000}
repeats=${2:-3}
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build/bench"

. "$repo/tools/deps.sh"
kelvane_need_packages "${KELVANE_BUILD_PACKAGES[@]}" libbenchmark-dev gzip time

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANE_BENCH=ON \
  -DKELVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target kelvane make_mpcorb mpcorb_floor >/dev/null

scratch=$(mktemp -d "${KELVANE_BENCH_DIR:-${TMPDIR:-/tmp}}/kelvane-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
data="$scratch/data"
mkdir "$data"

"$build/bench/make_mpcorb" "$lines" > "$data/MPCORB.DAT"
gzip -6 -c "$data/MPCORB.DAT" > "$data/MPCORB.DAT.gz"

# Lists name and size of every file in the current directory, sorted.
listing() { find . -type f -printf '%P %s\n' | LC_ALL=C sort; }
# One checksum over the names and contents of every file in the current directory.
content_sum() {
  { listing; find . -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 cat; } | md5sum
}

# run LABEL REPEAT COMMAND...: runs COMMAND in the empty directory $scratch/out with its
# standard output in $scratch/LABEL.log; appends "wall_seconds peak_kilobytes" to
# $scratch/LABEL.times. The first repeat also keeps the listing and the content checksum.
run() {
  local label=$1 repeat=$2
  shift 2
  mkdir "$scratch/out"
  sync
  local start=$EPOCHREALTIME
  (cd "$scratch/out" && /usr/bin/time -f '%M' -o "$scratch/rss" "$@" > "$scratch/$label.log")
  local end=$EPOCHREALTIME
  echo "$start $end $(cat "$scratch/rss")" |
    awk '{ printf "%.3f %d\n", $2 - $1, $3 }' >> "$scratch/$label.times"
  if [ "$repeat" -eq 1 ]; then
    (cd "$scratch/out" && listing > "$scratch/$label.list")
    if [ "$label" != floor ]; then (cd "$scratch/out" && content_sum > "$scratch/$label.sum"); fi
  fi
  rm -rf "$scratch/out"
}

for repeat in $(seq 1 "$repeats"); do
  run floor "$repeat" "$build/bench/mpcorb_floor" "$data/MPCORB.DAT"
  run plain "$repeat" "$build/driver/kelvane" "$data/MPCORB.DAT"
  run gz "$repeat" "$build/driver/kelvane" "$data/MPCORB.DAT.gz"
done
sync

median_wall() {
  cut -d' ' -f1 "$scratch/$1.times" | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
peak_rss() { cut -d' ' -f2 "$scratch/$1.times" | sort -n | tail -n 1; }

floor_s=$(median_wall floor)
plain_s=$(median_wall plain)
gz_s=$(median_wall gz)
mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1e6 }'; }

echo "Database: $lines orbit lines after a 43-line header," \
  "$(mb "$(stat -c %s "$data/MPCORB.DAT")") plain," \
  "$(mb "$(stat -c %s "$data/MPCORB.DAT.gz")") gzip-compressed"
echo "Wall time: median of $repeats runs; peak RSS: the largest of them."
awk -v f="$floor_s" -v p="$plain_s" -v g="$gz_s" \
  -v fr="$(peak_rss floor)" -v pr="$(peak_rss plain)" -v gr="$(peak_rss gz)" 'BEGIN {
  printf "%-18s %9s %9s  %s\n", "", "wall s", "peak RSS", "ratio"
  printf "%-18s %9.3f %6.1f MB\n", "floor", f, fr / 1024
  row = "%-18s %9.3f %6.1f MB  %.3f x %s\n"
  printf row, "kelvane MPCORB.DAT", p, pr / 1024, p / f, "floor (goal <= 1.10)"
  printf row, "kelvane .DAT.gz", g, gr / 1024, g / p, "plain (goal <= 1.15)"
}'

# The floor must have done the same file work, and the compressed input the same job.
status=0
if ! cmp -s "$scratch/floor.list" "$scratch/plain.list"; then
  echo "MISMATCH: the floor's files differ from kelvane's in names or sizes" >&2
  status=1
fi
if ! cmp -s "$scratch/plain.sum" "$scratch/gz.sum" ||
  ! cmp -s "$scratch/plain.log" "$scratch/gz.log"; then
  echo "MISMATCH: the compressed database gave other files or console output" >&2
  status=1
fi
files=$(wc -l < "$scratch/plain.list")
[ "$status" -eq 0 ] && echo "Checked: $files files; the floor's names and sizes equal" \
  "kelvane's; .gz gives the same files and console output."
exit "$status"
