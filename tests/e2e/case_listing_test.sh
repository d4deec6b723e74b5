#!/usr/bin/env bash
# The end-to-end cases are listed when ctest starts: a case folder added after the build is run
# by the next ctest (and one that fails fails it), with neither a build nor a cmake run between.
# Usage: case_listing_test.sh CTEST LISTING_FILE CASE_FOLDER
set -euo pipefail
ctest=$1
listing=$2
model=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cases" "$work/tests"
printf 'set(TQ_E2E_CASES_DIR [==[%s]==])\ninclude([==[%s]==])\n' "$work/cases" "$listing" \
  > "$work/tests/CTestTestfile.cmake"
run() { (cd "$work/tests" && "$ctest" --output-on-failure 2>&1); }
cp -R "$model" "$work/cases/first"
out=$(run) || { echo "$out"; echo "one case: ctest failed"; exit 1; }
grep -q 'tests passed, 0 tests failed out of 1$' <<< "$out" || { echo "$out"; exit 1; }
# Added after ctest ran: the next ctest runs it, named as the runner names it.
cp -R "$model" "$work/cases/added-later"
out=$(run) || { echo "$out"; echo "two cases: ctest failed"; exit 1; }
grep -q 'tests passed, 0 tests failed out of 2$' <<< "$out" || { echo "$out"; exit 1; }
grep -q 'Cases/E2e.Case/added_later .*Passed' <<< "$out" || { echo "$out"; exit 1; }
# A case added that fails makes ctest fail: it is run, not only listed.
cp -R "$model" "$work/cases/wrong"
printf 'not what the run writes\r\n' > "$work/cases/wrong/expected_stdout"
if out=$(run); then
  echo "$out"
  echo "a failing case added: ctest passed"
  exit 1
fi
grep -q 'Cases/E2e.Case/wrong .*Failed' <<< "$out" || { echo "$out"; exit 1; }
grep -q 'tests passed, 1 tests failed out of 3$' <<< "$out" || { echo "$out"; exit 1; }
# A name holding ";", which a CMake list cannot hold, at its start, inside and at its end: each
# case is run (one that fails fails ctest), beside a case named like one of its pieces.
rm -rf "$work/cases/wrong"
for name in ';lead' 'mid;;dle' 'tail;' 'first;x'; do cp -R "$model" "$work/cases/$name"; done
printf 'not what the run writes\r\n' > "$work/cases/mid;;dle/expected_stdout"
if out=$(run); then
  echo "$out"
  echo "a failing case named with \";\": ctest passed"
  exit 1
fi
for name in _lead tail_ first_x first added_later; do
  grep -q "Cases/E2e.Case/$name .*Passed" <<< "$out" || { echo "$out"; echo "$name"; exit 1; }
done
grep -q 'Cases/E2e.Case/mid__dle .*Failed' <<< "$out" || { echo "$out"; exit 1; }
grep -q 'tests passed, 1 tests failed out of 6$' <<< "$out" || { echo "$out"; exit 1; }
