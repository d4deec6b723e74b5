#!/usr/bin/env bash
# A run with --output that a signal ends (a build interrupted with Ctrl-C), or whose page
# passes the file size limit, leaves neither its temporary file nor the output file behind.
# Usage: output_file_test.sh TQ_BINARY
set -euo pipefail
# Job control: a job started in the background keeps SIGINT as it is, instead of ignoring it.
set -m
tq=$1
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
  for _ in $(seq 1 200); do
    compgen -G '.out.html.tq-*' > /dev/null && break
    sleep 0.05
  done
  compgen -G '.out.html.tq-*' > /dev/null || { echo "no temporary file seen"; exit 1; }
  kill -"$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  exec 3<&-
  [ "$status" -gt 128 ] || { echo "SIG$signal: tq ended with $status"; exit 1; }
  left=$(ls -A | grep -v -x -e page.tq -e err || true)
  [ -z "$left" ] || { echo "SIG$signal left behind: $left"; exit 1; }
  echo "ok: SIG$signal"
done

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
left=$(ls -A | grep -v -x -e page.tq -e err -e big.tq -e big.html || true)
[ -z "$left" ] || { echo "size limit left behind: $left"; exit 1; }
echo "ok: size limit"
