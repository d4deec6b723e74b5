#!/usr/bin/env bash
# What --output does to each kind of FILE, its mode, owner and folder; names as long as the
# file system takes; a page and a depfile that replace their files only together; standard
# output past the file size limit without options.
# Usage: output_kinds_test.sh TQ_BINARY
set -euo pipefail
tq=$(realpath "$1")
source "$(dirname "$0")/wait_states.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# "ok" for a group of checks when none of them failed since the last group.
mark=0
passed() {
  [ "$failures" -gt "$mark" ] || echo "ok: $1"
  mark=$failures
}
is_root() { [ "$(id -u)" -eq 0 ]; }

printf 'the page\r\n' > page.tq
page=$'the page\r'
# Every file in the scratch folder but the ones named: what a run left behind.
others() {
  local keep=(-e page.tq)
  for name in "$@"; do keep+=(-e "$name"); done
  ls -A | grep -v -x "${keep[@]}" || true
}

# One row: a name, how FILE is made, how the run is read, what FILE must be after the run.
#   kind:   what `stat -c %F` says of FILE afterwards
#   where:  file (the page is in FILE), stdout (the page came on standard output),
#           reader (the FIFO's reader got it)
rows=(
  "regular|printf old > out|file|regular file"
  "new|:|file|regular file"
  "link to a regular file|printf old > real; ln -s real out|file|regular file"
  "link to /proc/self/fd/1|ln -s /proc/self/fd/1 out|stdout|symbolic link"
  "link to a link to /dev/stdout|ln -s /dev/stdout l1; ln -s l1 out|stdout|symbolic link"
  "FIFO with a reader|mkfifo out|reader|fifo"
  "null device node|mknod out c 1 3 && : > out|none|character special file"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name make where kind <<< "$row"
  rm -rf scratch && mkdir scratch && cd scratch
  cp ../page.tq .
  if ! (eval "$make") 2> /dev/null; then
    echo "skip: $name (cannot be made here)"
    cd ..
    continue
  fi
  before=$(ls -A | grep -v -x out | sort)
  status=0
  case $where in
    reader)
      # The reader ends when tq closes its end. A reader that tq never met still waits for a
      # writer when tq has ended: opening the FIFO both ways (which never waits) and closing
      # it again lets it go, with nothing read.
      cat out > got &
      reader=$!
      "$tq" -o out page > stdout 2> stderr || status=$?
      exec 4<> out
      exec 4>&-
      wait "$reader" || true
      ;;
    *) "$tq" -o out page > stdout 2> stderr || status=$? ;;
  esac
  [ "$status" -eq 0 ] || fail "$name: exit $status: $(cat stderr)"
  case $where in
    file) [ "$(cat out)" = "$page" ] || fail "$name: out holds: $(cat out)" ;;
    stdout) [ "$(cat stdout)" = "$page" ] || fail "$name: standard output was: $(cat stdout)" ;;
    reader) [ "$(cat got)" = "$page" ] || fail "$name: the reader got: $(cat got)" ;;
  esac
  [ "$where" = stdout ] || [ ! -s stdout ] || fail "$name: standard output was: $(cat stdout)"
  [ "$(stat -c %F out)" = "$kind" ] || fail "$name: out is now a $(stat -c %F out)"
  [ ! -e real ] || [ "$(cat real)" = old ] || fail "$name: the link's target was written"
  after=$(ls -A | grep -v -x -e out -e stdout -e stderr -e got | sort)
  [ "$before" = "$after" ] || fail "$name: the folder held $before, now $after"
  passed "$name"
  cd ..
done
rm -rf scratch

# "-": the page on standard output; nothing is made in the folder; --fatal-warnings
# writes nothing of it; --depfile needs --target, and its file follows the page.
status=0
"$tq" -o - page > stdout 2> stderr || status=$?
[ "$status" -eq 0 ] && [ "$(cat stdout)" = "$page" ] || fail "-: exit $status, $(cat stdout)"
[ -z "$(others stdout stderr)" ] || fail "-: left $(others stdout stderr)"
printf '%%insert_file%% gone.txt\r\nthe page\r\n' > warned.tq
status=0
"$tq" --fatal-warnings -o - warned > stdout 2> stderr || status=$?
[ "$status" -eq 1 ] && [ ! -s stdout ] || fail "- and --fatal-warnings: exit $status, $(cat stdout)"
status=0
"$tq" -o - --depfile page.d page > stdout 2> stderr || status=$?
[ "$status" -eq 2 ] && [ ! -e page.d ] || fail "- and --depfile without --target: exit $status"
status=0
"$tq" -o - --depfile page.d --target page.html page > stdout 2> stderr || status=$?
[ "$status" -eq 0 ] && [ "$(cat stdout)" = "$page" ] || fail "- and --depfile: exit $status"
[ "$(head -n 1 page.d)" = $'page.html: \\\r' ] || fail "- and --depfile: $(cat page.d)"
rm -f stdout stderr warned.tq page.d
passed "-"

# A socket: a failure report, exit 1, and the socket stays as it is.
if python3 -c 'import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' sock \
  2> /dev/null; then
  status=0
  report=$("$tq" -o sock page 2>&1) || status=$?
  [ "$status" -eq 1 ] || fail "socket: exit $status"
  [ "$report" = $'Failure: file create error in Run_Tq\r\nCannot write file "sock". It is a socket.\r' ] ||
    fail "socket: the report was: $report"
  [ -S sock ] || fail "socket: it is now a $(stat -c %F sock)"
  rm -f sock
  passed "socket"
else
  echo "skip: socket (python3 cannot make one)"
fi

# The real /dev/stdout, only as an unprivileged user (root runs it as nobody): written
# there, nothing renamed.
unprivileged=()
if is_root; then
  if command -v runuser > /dev/null && runuser -u nobody -- "$tq" --version > /dev/null 2>&1; then
    unprivileged=(runuser -u nobody --)
  else
    unprivileged=(skip)
  fi
fi
if [ "${unprivileged[0]:-}" != skip ]; then
  mkdir open && chmod 777 open && cp page.tq open/ && chmod 644 open/page.tq
  status=0
  (cd open && "${unprivileged[@]}" "$tq" -o /dev/stdout page) > stdout 2> stderr || status=$?
  [ "$status" -eq 0 ] && [ "$(cat stdout)" = "$page" ] || fail "/dev/stdout: exit $status"
  [ "$(ls -A open)" = page.tq ] || fail "/dev/stdout: left $(ls -A open)"
  rm -rf open stdout stderr
  passed "/dev/stdout unprivileged"
else
  echo "skip: /dev/stdout (root without runuser to run as nobody)"
fi

# An existing page and depfile keep their permission bits (and, as root, owner and group);
# new ones follow the umask.
printf old > kept.html
printf old > kept.d
chmod 640 kept.html
chmod 600 kept.d
owner=$(id -un):$(id -gn)
if is_root; then
  chown nobody:nogroup kept.html kept.d
  owner=nobody:nogroup
fi
(umask 077 && exec "$tq" -o kept.html --depfile kept.d page) 2> /dev/null ||
  fail "mode: the run failed"
[ "$(cat kept.html)" = "$page" ] || fail "mode: kept.html holds $(cat kept.html)"
[ "$(stat -c %a kept.html)" = 640 ] || fail "mode: kept.html is $(stat -c %a kept.html)"
[ "$(stat -c %a kept.d)" = 600 ] || fail "mode: kept.d is $(stat -c %a kept.d)"
[ "$(stat -c %U:%G kept.html)" = "$owner" ] || fail "owner: $(stat -c %U:%G kept.html)"
[ "$(stat -c %U:%G kept.d)" = "$owner" ] || fail "owner: $(stat -c %U:%G kept.d)"
(umask 027 && exec "$tq" -o fresh.html --depfile fresh.d page) 2> /dev/null ||
  fail "umask: the run failed"
[ "$(stat -c %a fresh.html) $(stat -c %a fresh.d)" = "640 640" ] ||
  fail "umask: $(stat -c %a fresh.html) $(stat -c %a fresh.d)"
rm -f kept.html kept.d fresh.html fresh.d
passed "mode and owner"

# A FILE name of NAME_MAX bytes: its temporary name is shortened to fit too.
long=$(printf 'n%.0s' $(seq 1 "$(getconf NAME_MAX .)"))
status=0
"$tq" -o "$long" --depfile "${long%n}d" page 2> stderr || status=$?
[ "$status" -eq 0 ] || fail "NAME_MAX: exit $status: $(cat stderr)"
[ "$(cat "$long")" = "$page" ] || fail "NAME_MAX: the page is not there"
[ "$(others "$long" "${long%n}d" stderr)" = "" ] || fail "NAME_MAX: left $(others "$long" stderr)"
rm -f "$long" "${long%n}d" stderr
passed "NAME_MAX"

# A start folder deeper than PATH_MAX, made a folder at a time: the page, its depfile
# naming the files from there, a source in a folder below it, and a signal's clean-up.
path_max=$(getconf PATH_MAX /)
part=$(printf 'd%.0s' $(seq 1 200))
(
  depth=0
  while [ $((depth * 201)) -le "$path_max" ]; do
    mkdir "$part" && cd "$part"
    depth=$((depth + 1))
  done
  [ "$(pwd | wc -c)" -gt "$path_max" ] || { echo "FAIL: the folder is not deep enough"; exit 1; }
  mkdir sub
  printf '%%insert_file%% part.txt\r\n' > sub/page.tq
  printf 'the part\r\n' > sub/part.txt
  printf old > page.html
  status=0
  "$tq" -o page.html --depfile page.d sub/page 2> stderr || status=$?
  [ "$status" -eq 0 ] || { echo "FAIL: deep folder: exit $status: $(cat stderr)"; exit 1; }
  grep -q -x $'the part\r' page.html || { echo "FAIL: deep folder: $(cat page.html)"; exit 1; }
  expected=$'page.html: \\\r\n sub/page.tq \\\r\n sub/part.txt\r\nsub/page.tq:\r\nsub/part.txt:\r'
  [ "$(cat page.d)" = "$expected" ] || { echo "FAIL: deep folder depfile: $(cat page.d)"; exit 1; }
  # Thousands of warnings fill the pipe of standard error, which nobody reads: the run
  # waits with its temporary file open until the signal.
  for i in $(seq 1 3000); do printf '%%insert_file%% missing%d.txt\r\n' "$i"; done > many.tq
  mkfifo err
  set -m
  "$tq" -o page.html many 2> err &
  pid=$!
  exec 3< err
  wait_for_name '.page.html.tq-*' "$pid" || { echo "FAIL: deep folder: no temporary file"; exit 1; }
  kill -TERM "$pid"
  wait "$pid" || true
  exec 3<&-
  left=$(ls -A | grep -v -x -e sub -e page.html -e page.d -e stderr -e many.tq -e err || true)
  [ -z "$left" ] || { echo "FAIL: deep folder: the signal left $left"; exit 1; }
) || failures=$((failures + 1))
rm -rf "$part"
passed "deeper than PATH_MAX"

# Page and depfile replace their files only both complete (ulimit -f counts 1024-byte
# blocks): a depfile past the limit leaves the old page, a page past it the old depfile.
mkdir parts
for i in $(seq 1 40); do
  name=$(printf 'parts/a-rather-long-name-of-a-part-%02d.txt' "$i")
  printf 'x\r\n' > "$name"
  printf '%%insert_file%% %s\r\n' "$name"
done > small.tq
for i in $(seq 1 3000); do printf 'line %d of the page\r\n' "$i"; done > big.tq
for source in small big; do
  printf old > both.html
  printf old > both.d
  status=0
  report=$( (ulimit -f 2 && exec "$tq" -o both.html --depfile both.d "$source") 2>&1) || status=$?
  [ "$status" -eq 1 ] || fail "$source past the limit: exit $status: $report"
  [ "$(cat both.html) $(cat both.d)" = "old old" ] || fail "$source past the limit: changed"
  [ -z "$(others both.html both.d small.tq big.tq parts)" ] ||
    fail "$source past the limit: left $(others both.html both.d small.tq big.tq parts)"
done
rm -rf parts small.tq both.html both.d
passed "page and depfile together"

# Without options standard output past the size limit is a write error ignored like any
# other: the closing line and exit code 0.
status=0
report=$( (ulimit -f 8 && exec "$tq" big > big.html) 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "size limit without options: exit $status: $report"
[[ "$report" == "Success: <big.tq> compiled fine ("*" sec.), thank you."$'\r' ]] ||
  fail "size limit without options: standard error was: $report"
[ "$(stat -c %s big.html)" -eq 8192 ] || fail "size limit: $(stat -c %s big.html) bytes written"
passed "size limit without options"

[ "$failures" -eq 0 ]
