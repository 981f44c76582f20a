#!/bin/sh
# The README's daily update, run as it stands there against a small HTTP server on the
# loopback address that serves the sample database: a first run; an unchanged second one
# that downloads nothing and writes nothing on standard error; a new edition, whose stale
# files are pruned; and downloads cut short by the server (with the length announced, and
# without), after which nothing is pruned, the edition kept stays and the status is not 0.
# Every wait is bounded: the server ends by itself after two minutes, curl after 30 s.
# Usage: daily_update_test.sh KELVANE README SAMPLE_DATABASE
set -u
kelvane=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") readme=$2 sample=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "daily update: $*" >&2
  exit 1
}
for tool in curl python3 gzip; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (tools/deps.sh names it)"
done

# The script: the first sh block after the heading "## Daily use".
awk '/^## Daily use/ { section = 1 } section && /^```$/ && inside { exit }
     inside { print } section && /^```sh$/ { inside = 1 }' "$readme" > "$work/daily"
grep -q 'kelvane -q --prune' "$work/daily" || fail "no daily update script in $readme"

mkdir -p "$work/srv" "$work/orbits" "$work/bin"
ln -s "$kelvane" "$work/bin/kelvane"
python3 "$here/edition_server.py" "$work/srv" "$work/port" 120 &
server=$!
tries=0
until [ -s "$work/port" ]; do
  tries=$((tries + 1))
  [ "$tries" -le 100 ] || fail "the server did not start within 10 s"
  sleep 0.1
done
export MPCORB_URL="http://127.0.0.1:$(cat "$work/port")/MPCORB.DAT.gz"
export ORBITS="$work/orbits"
export PATH="$work/bin:$PATH"
# curl's own waits bounded: no case may hang the test.
mkdir -p "$work/home"
printf 'max-time = 30\nconnect-timeout = 10\n' > "$work/home/.curlrc"
export HOME="$work/home" CURL_HOME="$work/home"

# Publishes the database text on stdin as the server's edition, n hours after the first.
publish() {
  gzip -c > "$work/srv/MPCORB.DAT.gz"
  touch -d "@$((1700000000 + $1 * 3600))" "$work/srv/MPCORB.DAT.gz"
}
# Runs the daily script; its status in $status, its streams in $work/out and $work/err.
daily() {
  : > "$work/srv/requests.log"
  sh "$work/daily" > "$work/out" 2> "$work/err"
  status=$?
}
# Every name, size, time and content of the directory of ELM files and of the edition kept
# (a download cut short may leave its part behind, which the next run removes).
snapshot() {
  (cd "$ORBITS" && find . -type f ! -name '.kelvane-lock' ! -name '*.part' \
    -exec stat -c '%n %s %Y' {} + | sort &&
    find . -type f ! -name '.kelvane-lock' ! -name '*.part' -exec cat {} + | cksum)
}
elm_count() { find "$ORBITS/elm" -type f ! -name '.kelvane-*' | wc -l; }

# 1. The first run: every object of the sample gets its file, and nothing is said.
publish 0 < "$sample"
daily
[ "$status" -eq 0 ] || fail "first run: status $status: $(cat "$work/err")"
[ ! -s "$work/err" ] && [ ! -s "$work/out" ] || fail "first run said: $(cat "$work/out" "$work/err")"
objects=$(awk 'length > 170' "$sample" | wc -l)
[ "$(elm_count)" -eq "$objects" ] || fail "first run: $(elm_count) files for $objects objects"
[ -e "$ORBITS/elm/00433" ] || fail "first run: no file for (433)"

# 2. The same edition again: not downloaded (304), not one file touched, nothing said.
before=$(snapshot)
sleep 1  # a file written now would get another time
daily
[ "$status" -eq 0 ] || fail "unchanged run: status $status: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "unchanged run wrote on standard error: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "unchanged run wrote on standard output: $(cat "$work/out")"
grep -qx '/MPCORB.DAT.gz 304' "$work/srv/requests.log" ||
  fail "unchanged run: the server answered $(cat "$work/srv/requests.log")"
[ "$(snapshot)" = "$before" ] || fail "unchanged run changed files"

# 3. A new edition without its last 8 objects: they are pruned, the rest kept.
head -n -8 "$sample" | publish 24
daily
[ "$status" -eq 0 ] || fail "new edition: status $status: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "new edition wrote on standard error: $(cat "$work/err")"
[ "$(elm_count)" -eq $((objects - 8)) ] || fail "new edition: $(elm_count) files, not $((objects - 8))"
cmp -s "$work/srv/MPCORB.DAT.gz" "$ORBITS/MPCORB.DAT.gz" || fail "new edition not kept"

# 4. The whole sample again as the next edition, each download cut short at half: curl
#    fails where the length was announced, gzip -t where it was not. Nothing changes.
publish 48 < "$sample"
for cut in cut cut-unannounced; do
  touch "$work/srv/$cut"
  before=$(snapshot)
  daily
  rm "$work/srv/$cut"
  [ "$status" -ne 0 ] || fail "$cut: status 0 after a download cut short"
  grep -q '200-cut' "$work/srv/requests.log" || fail "$cut: the server did not cut it"
  [ "$(snapshot)" = "$before" ] || fail "$cut: files changed after a download cut short"
  [ "$(elm_count)" -eq $((objects - 8)) ] || fail "$cut: files pruned or added"
done
echo "daily update: first run, unchanged run, new edition and cut downloads as expected"
