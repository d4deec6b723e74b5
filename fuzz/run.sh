#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan, in build/fuzz) and runs each for
# the given number of seconds (default 30) on a fresh copy of its seed corpus
# (fuzz/corpus/<target>) with the dictionary fuzz/tq.dict. Fails on the first crash, leak,
# timeout or memory overrun, naming the target and the input libFuzzer saved.
#   bash fuzz/run.sh [seconds]
# TQ_FUZZ_BUILD_JOBS sets the build's parallel jobs (default: the cores, at most 8).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
build=build/fuzz
jobs="${TQ_FUZZ_BUILD_JOBS:-$(nproc)}"
[ "$jobs" -gt 8 ] && jobs=8
targets=(page_fuzz pe_version_fuzz replace_engine_fuzz utilities_fuzz version_query_fuzz)

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTQ_BUILD_FUZZERS=ON -DTQ_BUILD_TESTS=OFF > "$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

passed=0
for target in "${targets[@]}"; do
  work="$build/run/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp -R "fuzz/corpus/$target/." "$work/corpus/"
  seeds=("$work/corpus")
  # The PE fixtures of the unit tests are whole files with version resources.
  [ "$target" = pe_version_fuzz ] && seeds+=(tests/data/pe)
  echo "== $target: $seconds s"
  if ! "$build/fuzz/$target" -dict=fuzz/tq.dict -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
      "${seeds[@]}" > "$work/log" 2>&1; then
    tail -n 60 "$work/log"
    echo "FAILED: $target; its input is in $work/artifacts/" >&2
    echo "fuzz: $passed passed, 1 failed"
    exit 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units|^stat::peak_rss_mb' "$work/log" || true
  passed=$((passed + 1))
done
echo "fuzz: $passed passed, 0 failed"
