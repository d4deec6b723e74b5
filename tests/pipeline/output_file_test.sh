#!/usr/bin/env bash
# A run with --output that a signal ends (a build interrupted with Ctrl-C), or whose page
# passes the file size limit, leaves neither its temporary file nor the output file behind.
# Usage: output_file_test.sh TQ_BINARY
set -euo pipefail
# Job control: a job started in the background keeps SIGINT as it is, instead of ignoring it.
set -m
tq=$1
source "$(dirname "$0")/wait_states.sh"
work=$(mktemp -d)
trap 'exec 3<&-; rm -rf "$work"' EXIT
cd "$work"
# Thousands of warnings fill the pipe of standard error, which nobody reads: the run
# waits there with its temporary file open.
for i in $(seq 1 3000); do printf '%%insert_file%% missing%d.txt\r\n' "$i"; done > page.tq
mkfifo err
for signal in TERM INT HUP; do
  "$tq" -o out.html page 2> err &
  pid=$!
  exec 3< err
  wait_for_name '.out.html.tq-*' "$pid" || { echo "SIG$signal: no temporary file seen"; exit 1; }
  kill -"$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  exec 3<&-
  [ "$status" -gt 128 ] || { echo "SIG$signal: tq ended with $status"; exit 1; }
  left=$(ls -A | grep -v -x -e page.tq -e err || true)
  [ -z "$left" ] || { echo "SIG$signal left behind: $left"; exit 1; }
  echo "ok: SIG$signal"
done

# SIGTERM at a random moment of a run's first milliseconds (before, while and after both
# files are made, during the passes, around the renames): whenever it comes, no temporary file
# is left, and the page and the depfile are both new or both as they were (old files in every
# other round, none in the others). The moment is a busy count, not a sleep; the check waits
# for the run's end.
mkdir early
cd early
printf '%%insert_file%% part.txt\r\n$this_param_1$\r\n' > page.tq
for i in $(seq 1 200); do printf 'line %d of the part\r\n' "$i"; done > part.txt
"$tq" -q -o page.html --depfile page.d --target page.html page x ||
  { echo "early: the run without a signal failed"; exit 1; }
mv page.html want.html
mv page.d want.d
killed=0
# No job control (SIGTERM alone is sent), and no exit trap: a run's shell that the signal
# meets before it starts tq would run the trap itself.
set +m
trap - EXIT
early_fail() {
  echo "early: $1"
  rm -rf "$work"
  exit 1
}
for round in $(seq 1 400); do
  old=$((round % 2))
  if [ "$old" -eq 1 ]; then
    printf 'old page\r\n' > page.html
    printf 'old depfile\n' > page.d
  fi
  "$tq" -q -o page.html --depfile page.d --target page.html page x &
  pid=$!
  for ((spin = RANDOM % 4000; spin > 0; spin--)); do :; done
  kill -TERM "$pid" 2> /dev/null || true
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || [ "$status" -eq 143 ] || early_fail "tq ended with $status"
  [ "$status" -eq 0 ] || killed=$((killed + 1))
  left=$(ls -A | grep -v -x -e page.tq -e part.txt -e want.html -e want.d -e page.html \
    -e page.d || true)
  [ -z "$left" ] || early_fail "round $round (exit $status) left behind: $left"
  if cmp -s page.html want.html || cmp -s page.d want.d; then
    cmp -s page.html want.html || early_fail "round $round: a new depfile beside an old page"
    cmp -s page.d want.d || early_fail "round $round: a new page beside an old depfile"
  elif [ "$old" -eq 1 ]; then
    [ "$(cat page.html page.d)" = $'old page\r\nold depfile' ] ||
      early_fail "round $round: the old files changed"
  else
    [ ! -e page.html ] && [ ! -e page.d ] || early_fail "round $round: a file cut"
  fi
  rm -f page.html page.d
done
set -m
trap 'exec 3<&-; rm -rf "$work"' EXIT
cd ..
# A good share of the rounds must be ended by the signal, or the moments missed the runs.
[ "$killed" -ge 100 ] || { echo "early: only $killed of 400 runs were ended by the signal"; exit 1; }
echo "ok: SIGTERM early in $killed of 400 runs"

# Past the file size limit (ulimit -f counts 1024-byte blocks) a write fails: the failure
# report, exit code 1, and the old output file keeps its bytes.
for i in $(seq 1 3000); do printf 'line %d of the page\r\n' "$i"; done > big.tq
printf 'old\r\n' > big.html
status=0
report=$( (ulimit -f 8 && exec "$tq" -o big.html big) 2>&1) || status=$?
[ "$status" -eq 1 ] || { echo "size limit: tq ended with $status: $report"; exit 1; }
[ "$(cat big.html)" = $'old\r' ] || { echo "size limit: big.html was changed"; exit 1; }
expected=$'Failure: file write error in Write_Page\r\nCannot write file "big.html". File too large.\r'
[ "$report" = "$expected" ] || { echo "size limit: the report was: $report"; exit 1; }
left=$(ls -A | grep -v -x -e page.tq -e err -e big.tq -e big.html -e early || true)
[ -z "$left" ] || { echo "size limit left behind: $left"; exit 1; }
echo "ok: size limit"
