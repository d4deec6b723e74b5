#!/usr/bin/env bash
# Runs tq under `ulimit -v` at sizes from the least it starts with up to the most its pages
# need, on pages of many parts (thousands of small ones read at once on the platform's threads,
# a few big ones, many definitions and a big one). Every run either completes its page (exit 0)
# or gives the two-line report of memory exhausted (exit 1), never a signal or an abort: with
# -o the report is all there is (no page, no temporary file), without it the report follows
# what was written of the page. Skipped under the sanitizers (their allocator reserves more
# address space than any limit here). Usage: out_of_memory_test.sh TQ_BINARY
set -euo pipefail
[ "${TQ_UNDER_ASAN:-}" = 1 ] && { echo "skipped under the sanitizers"; exit 77; }
tq=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PY'
# parts: 4,000 small ones, three of 1.6 MB (plain and pre); 100,000 definitions and one of
# 1 MB, named three times.
lines = [b"%include_usr% defs.txt", b"$dbig$ $dbig$", b"$dbig$"]
for i in range(4000):
    with open("p%04d.txt" % i, "wb") as f:
        f.write(b"part %d <b> & $d1$\r\n; a comment\r\n" % i)
    lines.append(b"%%insert_file%% p%04d.txt" % i)
for i in range(3):
    with open("big%d.txt" % i, "wb") as f:
        f.write(b"big line $d2$ <x> \xe4\r\n" * 90000)
    lines += [b"%%insert_file_aspre%% big%d.txt" % i, b"%%insert_file%% big%d.txt" % i]
with open("defs.txt", "wb") as f:
    f.write(b"".join(b"$d%d$=value %d\r\n" % (i, i) for i in range(100000)))
    f.write(b"$dbig$=" + b"v" * (1 << 20) + b"\r\n")
with open("many.tq", "wb") as f:
    f.write(b"\r\n".join(lines) + b"\r\n")
# only small parts, each named twice
with open("small.tq", "wb") as f:
    f.write(b"".join(b"%%insert_file%% p%04d.txt\r\nx\r\n%%insert_file%% p%04d.txt\r\n" % (i, i)
                     for i in range(4000)))
PY
fixtures=$(ls -A | wc -l)
report=$'Failure: out of memory in Run_Tq\r\nThe page does not fit into memory.\r\n'

# The least size (KB) at which the build starts at all: below it the loader or the start-up
# code fails before tq runs (a signal, which the shell reports), no concern of tq's.
floor=
for kb in 1024 1536 2048 3072 4096 6144 8192 12288 16384 24576 32768; do
  if (ulimit -v "$kb" && exec "$tq" --version) > /dev/null 2>&1; then
    floor=$kb
    break
  fi
done 2> /dev/null
[ -n "$floor" ] || { echo "tq does not start under 32 MB"; exit 1; }

failures=0 completed=0 reported=0 status=0
check() {  # page, size in KB, then the options; leaves the exit code in status
  local page=$1 kb=$2
  status=0
  shift 2
  (ulimit -v "$kb" && exec "$tq" "$@" "$page") > out 2> err || status=$?
  # Only the page written, besides the fixtures and the two streams.
  local files
  files=$(ls -A | wc -l)
  [ -e page.html ] && files=$((files - 1))
  if [ "$files" -ne $((fixtures + 2)) ] || compgen -G '.page.html*' > /dev/null; then
    echo "$page at $kb KB ($*): left behind:" $(ls -A | grep -v -e '^p[0-9]*\.txt$')
    failures=$((failures + 1))
  fi
  if [ "$status" -ne 0 ] && [ -e page.html ]; then
    echo "$page at $kb KB ($*): a page after exit $status"; failures=$((failures + 1))
  fi
  if [ "$status" -eq 0 ]; then
    completed=$((completed + 1))
    if [ $# -gt 0 ]; then
      cmp -s page.html expected.html || { echo "$page at $kb KB ($*): page differs"; failures=$((failures + 1)); }
    else
      cmp -s out expected.html || { echo "$page at $kb KB: page differs"; failures=$((failures + 1)); }
    fi
  elif [ "$status" -eq 1 ]; then
    reported=$((reported + 1))
    # With -o the report is all of standard error and nothing is on standard output;
    # without, standard output is the report, after the part of the page written before
    # memory ran out (the page goes out in blocks as it is written).
    local ok=1 written
    if [ $# -gt 0 ]; then
      [ "$(cat err; echo .)" = "$report." ] && [ ! -s out ] || ok=0
    else
      written=$(($(stat -c %s out) - ${#report}))
      [ "$written" -ge 0 ] && [ "$(tail -c ${#report} out; echo .)" = "$report." ] &&
        cmp -s -n "$written" out expected.html && [ ! -s err ] || ok=0
    fi
    if [ "$ok" -eq 0 ]; then
      echo "$page at $kb KB ($*): exit 1 without exactly the report:"; head -c 300 out err
      failures=$((failures + 1))
    fi
  else
    echo "$page at $kb KB ($*): exit $status"; head -c 300 err; failures=$((failures + 1))
  fi
  rm -f out err page.html .page.html*  # a file left behind is told once
}

for page in many small; do
  "$tq" "$page" > expected.html 2> /dev/null
  fixtures=$((fixtures + 1))
  # From the floor up in steps of a quarter, to where the page completes.
  kb=$floor
  while [ "$kb" -lt 4194304 ]; do
    check "$page" "$kb" -o page.html
    with_output=$status
    check "$page" "$kb"
    [ "$status" -eq 0 ] && [ "$with_output" -eq 0 ] && break
    kb=$((kb + kb / 4 + 64))
  done
  rm -f expected.html
  fixtures=$((fixtures - 1))
done
echo "floor $floor KB: $completed runs completed, $reported reported memory exhausted"
[ "$completed" -gt 0 ] && [ "$reported" -gt 0 ] || { echo "the sizes did not reach both outcomes"; exit 1; }
[ "$failures" -eq 0 ]
