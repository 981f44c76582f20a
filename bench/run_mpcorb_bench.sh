#!/usr/bin/env bash
# The database benchmark. Makes a synthetic MPC orbit database of LINES orbit lines
# (default 1500000, about today's database) and the next day's edition of it (the same
# objects, every orbit changed), and in the same run times:
#   floor      mpcorb_floor: the same files, names and line lengths with the least work,
#              in an empty directory (the bare file-creation floor);
#   plain, gz  kelvane on the database and on its gzip-compressed copy, in an empty
#              directory;
#   repeat     kelvane on the database again, over the files of its own earlier run;
#   cold       the same with the cached pages of those files evicted first (evict_pages),
#              as a daily run finds yesterday's files;
#   prune      the same with --prune, which lists the directory and finds nothing stale;
#   changed    kelvane on the next edition, over the files of the first edition;
#   dry        kelvane --dry-run --prune on the next edition, over the files of the first:
#              every file read and compared, nothing written;
#   unpacked   kelvane --names unpacked on the database, in an empty directory;
#   only       kelvane --only with ten objects spread over the database (named by packed
#              designation, by number or provisional designation, and by number and name
#              as the database writes them), in an empty directory;
#   only1000   kelvane --only @LIST with a thousand names: 999 objects spread over the
#              database, a numbered one in four forms in turn (the packed designation, the
#              number, the readable designation whole, and its name before its number,
#              "Peka (145455)"), an unnumbered one by its packed designation, and one name that matches
#              nothing and differs from a packed designation in letter case only, so that
#              the near forms are looked up on every line to the end (status 1, as it must);
#   where      kelvane --where 'H < 3.19', which chooses 1 % of the synthetic database (its H
#              is spread evenly over 3.0-21.9), in an empty directory;
#   sync       kelvane --sync on the database in an empty directory, and on the next
#   sync changed  edition over the files of the first: each file flushed to the disk before
#              it is renamed into place.
# Every run starts after sync, with the files of the directory written to the disk.
# Console output goes to a file. Reports the wall time (median of REPEATS runs, default
# 3), the peak resident memory of each, and the ratios against the floor. Checks that a
# repeat run leaves the same bytes as a fresh conversion of its input, and that the
# selections write exactly their files (the ten, the 999, and the lines whose H is below
# 3.19), with the bytes of the full conversion, that the name matching nothing is told with
# its near form, and that
# the --sync runs leave the bytes of the runs without it. Not part of the test suite.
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
cmake --build "$build" --target kelvane make_mpcorb mpcorb_floor evict_pages \
  >/dev/null

scratch=$(mktemp -d "${KELVANE_BENCH_DIR:-${TMPDIR:-/tmp}}/kelvane-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
data="$scratch/data"
mkdir "$data"

"$build/bench/make_mpcorb" "$lines" > "$data/MPCORB.DAT"
gzip -6 -c "$data/MPCORB.DAT" > "$data/MPCORB.DAT.gz"
mkdir "$data/next"
"$build/bench/make_mpcorb" "$lines" 1 > "$data/next/MPCORB.DAT"

# Ten orbit lines spread evenly over the database: their packed designations (the ELM
# file names) in $scratch/picked, and the names --only is given, in three forms in turn:
# the packed designation; the number, or the provisional designation of an unnumbered
# object; the readable designation whole, "(145455) Peka" or "2017 VS460".
awk -v lines="$lines" -v picked="$scratch/picked" 'length($0) > 170 {
  n++
  if ((n - 1) % int(lines / 10) != 0 || taken == 10) next
  packed = substr($0, 1, 7); gsub(/ /, "", packed)
  readable = substr($0, 167, 28); gsub(/^ +| +$/, "", readable)
  number = readable ~ /^\(/ ? substr(readable, 2, index(readable, ")") - 2) : readable
  form = taken % 3
  print (form == 0 ? packed : form == 1 ? number : readable)
  print packed > picked
  taken++
}' "$data/MPCORB.DAT" | paste -sd, - > "$scratch/only"
only_names=$(cat "$scratch/only")

# A thousand names for --only @LIST: 999 orbit lines spread evenly over the database (their
# packed designations in $scratch/picked1000), a numbered one in four forms in turn, then
# the first of them with a provisional packed designation in lower case, which matches
# nothing and is told with its near form.
awk -v lines="$lines" -v picked="$scratch/picked1000" -v near="$scratch/near1000" '
length($0) > 170 {
  n++
  if ((n - 1) % (lines < 999 ? 1 : int(lines / 999)) != 0 || taken == 999) next
  packed = substr($0, 1, 7); gsub(/ /, "", packed)
  readable = substr($0, 167, 28); gsub(/^ +| +$/, "", readable)
  numbered = readable ~ /^\(/
  number = numbered ? substr(readable, 2, index(readable, ")") - 2) : readable
  name = numbered ? substr(readable, index(readable, ")") + 2) : ""
  # An unnumbered object by its packed designation alone: the synthetic database gives
  # numbered objects provisional designations of other lines as their names.
  form = numbered ? taken % 4 : 0
  if (form == 0) print packed
  else if (form == 1) print number
  else if (form == 2) print readable
  else print name " (" number ")"
  print packed > picked
  if (lost == "" && packed ~ /^[IJK][0-9][0-9][A-Z][0-9A-Za-z][0-9][A-Z]$/) lost = packed
  taken++
}
END { print tolower(lost); print lost > near }' "$data/MPCORB.DAT" > "$scratch/only1000"

# The lines that --where chooses: a number below 3.19 in the H columns 9-13 (never blank
# here), their packed designations in $scratch/chosen.
where_expression='H < 3.19'
awk 'length($0) > 170 && substr($0, 9, 5) + 0 < 3.19 {
  packed = substr($0, 1, 7); gsub(/ /, "", packed); print packed
}' "$data/MPCORB.DAT" > "$scratch/chosen"

# Lists name and size of every file in the current directory, sorted.
listing() { find . -type f ! -name .kelvane-lock -printf '%P %s\n' | LC_ALL=C sort; }
# One checksum over the names and contents of every file in the current directory.
content_sum() {
  { listing; find . -type f ! -name .kelvane-lock -printf '%P\0' | LC_ALL=C sort -z | xargs -0 cat; } | md5sum
}
# The same over the files named in the list LIST alone.
picked_sum() {
  LC_ALL=C sort "$1" | while IFS= read -r f; do echo "$f"; cat -- "$f"; done | md5sum
}

# run LABEL REPEAT BEFORE COMMAND...: runs COMMAND in the directory $scratch/out with its
# standard output in $scratch/LABEL.log (its summary line in LABEL.err); appends "wall_seconds peak_kilobytes" to
# $scratch/LABEL.times. The directory is empty, or holds what kelvane makes of the
# database BEFORE (not timed). The first repeat also keeps the listing and the content
# checksum. The label cold evicts the cached pages of the directory's files before the timing.
run() {
  local label=$1 repeat=$2 before=$3
  shift 3
  mkdir "$scratch/out"
  if [ -n "$before" ]; then
    (cd "$scratch/out" && "$build/driver/kelvane" "$before" > /dev/null 2>&1)
  fi
  sync
  if [ "$label" = cold ]; then "$build/bench/evict_pages" "$scratch/out" > /dev/null; fi
  local start=$EPOCHREALTIME
  (cd "$scratch/out" &&
    /usr/bin/time -f '%M' -o "$scratch/rss" "$@" > "$scratch/$label.log" 2> "$scratch/$label.err")
  local end=$EPOCHREALTIME
  echo "$start $end $(cat "$scratch/rss")" |
    awk '{ printf "%.3f %d\n", $2 - $1, $3 }' >> "$scratch/$label.times"
  if [ "$repeat" -eq 1 ]; then
    (cd "$scratch/out" && listing > "$scratch/$label.list")
    if [ "$label" != floor ]; then (cd "$scratch/out" && content_sum > "$scratch/$label.sum"); fi
    if [ "$label" = plain ] || [ "$label" = only ]; then
      (cd "$scratch/out" && picked_sum "$scratch/picked" > "$scratch/$label.picked.sum")
    fi
    if [ "$label" = plain ] || [ "$label" = only1000 ]; then
      (cd "$scratch/out" && picked_sum "$scratch/picked1000" > "$scratch/$label.picked1000.sum")
    fi
    if [ "$label" = plain ] || [ "$label" = where ]; then
      (cd "$scratch/out" && picked_sum "$scratch/chosen" > "$scratch/$label.chosen.sum")
    fi
  fi
  rm -rf "$scratch/out"
}

db=$data/MPCORB.DAT
next=$data/next/MPCORB.DAT
for repeat in $(seq 1 "$repeats"); do
  run floor "$repeat" "" "$build/bench/mpcorb_floor" "$db"
  run plain "$repeat" "" "$build/driver/kelvane" "$db"
  run gz "$repeat" "" "$build/driver/kelvane" "$db.gz"
  run repeat "$repeat" "$db" "$build/driver/kelvane" "$db"
  run cold "$repeat" "$db" "$build/driver/kelvane" "$db"
  run prune "$repeat" "$db" "$build/driver/kelvane" --prune "$db"
  run unpacked "$repeat" "" "$build/driver/kelvane" --names unpacked "$db"
  run changed "$repeat" "$db" "$build/driver/kelvane" "$next"
  run dry "$repeat" "$db" "$build/driver/kelvane" --dry-run --prune "$next"
  run only "$repeat" "" "$build/driver/kelvane" --only "$only_names" "$db"
  # Status 1 for the name that matches nothing; any other status stops the benchmark.
  run only1000 "$repeat" "" sh -c '"$0" --only "@$1" "$2"; [ $? -eq 1 ]' \
    "$build/driver/kelvane" "$scratch/only1000" "$db"
  run where "$repeat" "" "$build/driver/kelvane" --where "$where_expression" "$db"
  run sync "$repeat" "" "$build/driver/kelvane" --sync "$db"
  run syncchanged "$repeat" "$db" "$build/driver/kelvane" --sync "$next"
done
# The next edition converted fresh: what the changed run must have left.
run next 1 "" "$build/driver/kelvane" "$next"
sync

median_wall() {
  cut -d' ' -f1 "$scratch/$1.times" | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
peak_rss() { cut -d' ' -f2 "$scratch/$1.times" | sort -n | tail -n 1; }

floor_s=$(median_wall floor)
plain_s=$(median_wall plain)
gz_s=$(median_wall gz)
repeat_s=$(median_wall repeat)
cold_s=$(median_wall cold)
changed_s=$(median_wall changed)
dry_s=$(median_wall dry)
only_s=$(median_wall only)
only1000_s=$(median_wall only1000)
where_s=$(median_wall where)
sync_s=$(median_wall sync)
syncchanged_s=$(median_wall syncchanged)
prune_s=$(median_wall prune)
unpacked_s=$(median_wall unpacked)
mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1e6 }'; }

echo "Database: $lines orbit lines after a 43-line header," \
  "$(mb "$(stat -c %s "$data/MPCORB.DAT")") plain," \
  "$(mb "$(stat -c %s "$data/MPCORB.DAT.gz")") gzip-compressed"
echo "Wall time: median of $repeats runs; peak RSS: the largest of them."
awk -v f="$floor_s" -v p="$plain_s" -v g="$gz_s" -v r="$repeat_s" -v c="$changed_s" \
  -v o="$only_s" -v fr="$(peak_rss floor)" -v pr="$(peak_rss plain)" -v gr="$(peak_rss gz)" \
  -v rr="$(peak_rss repeat)" -v cr="$(peak_rss changed)" -v onr="$(peak_rss only)" \
  -v s="$sync_s" -v sr="$(peak_rss sync)" -v sc="$syncchanged_s" \
  -v scr="$(peak_rss syncchanged)" -v pn="$prune_s" -v pnr="$(peak_rss prune)" \
  -v u="$unpacked_s" -v ur="$(peak_rss unpacked)" -v w="$where_s" -v wr="$(peak_rss where)" \
  -v wn="$(wc -l < "$scratch/chosen")" -v n="$lines" -v cd="$cold_s" \
  -v cdr="$(peak_rss cold)" -v d="$dry_s" -v dr="$(peak_rss dry)" \
  -v ok="$only1000_s" -v okr="$(peak_rss only1000)" 'BEGIN {
  printf "%-26s %9s %9s  %s\n", "", "wall s", "peak RSS", "ratio"
  printf "%-26s %9.3f %6.1f MB\n", "floor (fresh creation)", f, fr / 1024
  row = "%-26s %9.3f %6.1f MB  %.3f x %s\n"
  printf row, "fresh MPCORB.DAT", p, pr / 1024, p / f, "floor (goal <= 1.05)"
  printf row, "fresh MPCORB.DAT.gz", g, gr / 1024, g / f, "floor"
  printf row, "repeat, input unchanged", r, rr / 1024, r / f, "floor (goal <= 0.25)"
  printf row, "the same, pages evicted", cd, cdr / 1024, cd / f, "floor (goal <= 1.0)"
  printf row, "repeat, every orbit changed", c, cr / 1024, c / f, "floor (goal <= 0.40)"
  printf row, "repeat with --prune", pn, pnr / 1024, pn / r, "repeat (goal <= 1.05)"
  printf row, "--dry-run, next edition", d, dr / 1024, d / f, "floor"
  printf row, "fresh, --names unpacked", u, ur / 1024, u / p, "fresh MPCORB.DAT (goal ~ 1.00)"
  printf row, "--only, ten objects", o, onr / 1024, o / f, "floor (goal <= 0.05)"
  printf row, "--only, a thousand names", ok, okr / 1024, ok / f, "floor (goal <= 0.05)"
  printf row, sprintf("--where, %.1f %% chosen", 100 * wn / n), w, wr / 1024, w / f, "floor (goal <= 0.05)"
  printf row, "fresh, --sync", s, sr / 1024, s / f, "floor (goal <= 3)"
  printf row, "every orbit changed, --sync", sc, scr / 1024, sc / f, "floor (goal <= 3)"
}'
echo "--only $only_names"
echo "--where '$where_expression': $(wc -l < "$scratch/chosen") of $lines lines"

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
if ! cmp -s "$scratch/plain.sum" "$scratch/repeat.sum"; then
  echo "MISMATCH: the repeat run left other files than a fresh conversion" >&2
  status=1
fi
if ! cmp -s "$scratch/plain.sum" "$scratch/cold.sum"; then
  echo "MISMATCH: the repeat run over evicted pages left other files than a fresh conversion" >&2
  status=1
fi
if ! cmp -s "$scratch/plain.sum" "$scratch/prune.sum"; then
  echo "MISMATCH: the repeat run with --prune left other files than a fresh conversion" >&2
  status=1
fi
if ! cmp -s "$scratch/plain.sum" "$scratch/dry.sum"; then
  echo "MISMATCH: the dry run changed the files of the first edition" >&2
  status=1
fi
if ! cmp -s "$scratch/next.sum" "$scratch/changed.sum"; then
  echo "MISMATCH: converting the next edition over the first left other files than a fresh" \
    "conversion of it" >&2
  status=1
fi
if [ "$(wc -l < "$scratch/only.list")" -ne 10 ] ||
  ! cmp -s "$scratch/plain.picked.sum" "$scratch/only.picked.sum"; then
  echo "MISMATCH: the selection of ten objects did not write exactly their ten files, with" \
    "the bytes of the full conversion" >&2
  status=1
fi
if [ "$(wc -l < "$scratch/only1000.list")" -ne 999 ] ||
  ! cmp -s "$scratch/plain.picked1000.sum" "$scratch/only1000.picked1000.sum"; then
  echo "MISMATCH: the selection of a thousand names did not write exactly the 999 files of" \
    "the objects named, with the bytes of the full conversion" >&2
  status=1
fi
if ! grep -qx "kelvane: --only: no object matched the name \"$(tr 'A-Z' 'a-z' < "$scratch/near1000")\": did you mean $(cat "$scratch/near1000")?" "$scratch/only1000.err"; then
  echo "MISMATCH: the name of the thousand that matches nothing was not told with its near" \
    "form" >&2
  status=1
fi
if ! cmp -s <(LC_ALL=C sort "$scratch/chosen") <(cut -d' ' -f1 "$scratch/where.list") ||
  ! cmp -s "$scratch/plain.chosen.sum" "$scratch/where.chosen.sum"; then
  echo "MISMATCH: --where did not write exactly the files of the lines it chooses, with the" \
    "bytes of the full conversion" >&2
  status=1
fi
if ! cmp -s "$scratch/plain.sum" "$scratch/sync.sum" ||
  ! cmp -s "$scratch/next.sum" "$scratch/syncchanged.sum"; then
  echo "MISMATCH: a --sync run left other files than the same run without it" >&2
  status=1
fi
files=$(wc -l < "$scratch/plain.list")
[ "$status" -eq 0 ] && echo "Checked: $files files; the floor's names and sizes equal" \
  "kelvane's; .gz gives the same files and console output; the repeat runs leave the" \
  "bytes of a fresh conversion; the selections write their files of a full one; --sync" \
  "leaves the bytes of the runs without it."
exit "$status"
