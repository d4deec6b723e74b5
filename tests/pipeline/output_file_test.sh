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
# Eight parts: they are read on two threads, and a signal may come while the other thread
# waits for work.
for part in $(seq 1 8); do
  printf '%%insert_file%% part%d.txt\r\n' "$part"
  for i in $(seq 1 25); do printf 'line %d of part %d\r\n' "$i" "$part"; done > "part$part.txt"
done > page.tq
printf '$this_param_1$\r\n' >> page.tq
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
  left=$(ls -A | grep -v -x -e page.tq -e 'part[1-8].txt' -e want.html -e want.d -e page.html \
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

# SIGTERM while the depfile's rename is made, its return held back by strace: the signal waits
# until the file is known to be put back (a thread reading parts took it at once), and the
# old page and depfile stand (or both new ones, should the signal come after the run). It is
# sent once the new depfile stands.
if command -v strace > /dev/null && strace -f -o "$work/strace.log" true 2> /dev/null; then
  cd early
  printf 'old page\r\n' > page.html
  printf 'old depfile\n' > page.d
  strace -f -o "$work/strace.log" -e trace=rename,renameat,renameat2 \
    -e inject=rename,renameat,renameat2:delay_exit=2000000:when=1 \
    bash -c 'echo $$ > "$0"; exec "$@"' "$work/tq.pid" \
    "$tq" -q -o page.html --depfile page.d --target page.html page x &
  tracer=$!
  until cmp -s page.d want.d; do
    kill -0 "$tracer" 2> /dev/null || { echo "held rename: the run ended first"; exit 1; }
    sleep 0.01
  done
  kill -TERM "$(cat "$work/tq.pid")" 2> /dev/null || true
  wait "$tracer" || true
  both=$(cat page.html page.d)
  [ "$both" = $'old page\r\nold depfile' ] || [ "$both" = "$(cat want.html want.d)" ] ||
    { echo "held rename: page and depfile: $both"; exit 1; }
  left=$(ls -A | grep -v -x -e page.tq -e 'part[1-8].txt' -e want.html -e want.d -e page.html \
    -e page.d || true)
  [ -z "$left" ] || { echo "held rename left behind: $left"; exit 1; }
  cd ..
  echo "ok: SIGTERM during the depfile's rename"
else
  echo "skipped: SIGTERM during the depfile's rename (no strace that can trace)"
fi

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
left=$(ls -A | grep -v -x -e page.tq -e err -e big.tq -e big.html -e early -e strace.log \
  -e tq.pid || true)
[ -z "$left" ] || { echo "size limit left behind: $left"; exit 1; }
echo "ok: size limit"
