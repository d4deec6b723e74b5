#!/usr/bin/env bash
# The example site built with ninja and with make from the depfiles tq writes: touching a
# part at any depth or a file a function asked about rebuilds exactly the pages that read
# it, an unrelated file rebuilds nothing, a second run does nothing, a deleted part fails
# the page with its file and line, and names with a space, "#" and "$" are read back as written.
# The built tq runs first on PATH (ninja) or given as TQ (make); then the same site is built by
# a tq installed from a DESTDIR (cmake --install --strip), found on PATH (make TQ=tq), and a
# new installed tq rebuilds every page under make.
# Usage: build_tools_test.sh TQ_BINARY EXAMPLE_SITE_FOLDER TOOL (ninja or make) BUILD_FOLDER
set -euo pipefail
tq=$1
site=$2
tool=$3
build_folder=$4
command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$site" "$work/site"
cd "$work/site"
rm -rf out .ninja_deps .ninja_log
# A page whose part has a name that make and ninja must read escaped.
odd='parts/odd name #1 $x.txt'
printf '%%insert_file%% %s\r\n' "$odd" > odd.tq
printf 'odd\r\n' > "$odd"
echo 'build out/ninja/odd.html: tq odd.tq' >> build.ninja
# Everything starts old, so that a touch is newer than any page built.
find . -exec touch -d '2020-01-01 00:00:00' {} +

# The built tq: first on PATH for ninja (which runs tq from there), given as TQ to make.
path=$(dirname "$tq"):$PATH
make_tq=$tq
failures=0
# Runs the tool and gives the pages it rebuilt, sorted, on one line.
build() {
  local log
  if [ "$tool" = ninja ]; then
    log=$(PATH=$path ninja -v 2>&1) || { echo "$log"; return 1; }
  else
    log=$(PATH=$path make TQ="$make_tq" 2>&1) || { echo "$log"; return 1; }
  fi
  { grep -o -- '--output [^ ]*' <<< "$log" || true; } | sed 's|.*/||' | sort | tr '\n' ' ' | sed 's/ $//'
}
# expect WHAT PAGES: the build rebuilds exactly PAGES.
expect() {
  local got
  got=$(build) || { echo "FAIL: $1: the build failed: $got"; failures=$((failures + 1)); return; }
  if [ "$got" != "$2" ]; then
    echo "FAIL: $1: rebuilt '$got', expected '$2'"
    failures=$((failures + 1))
  else
    echo "ok: $1: rebuilt '$got'"
  fi
}
touch_now() {
  sleep 0.05  # a clock step between the pages written and the touch
  touch "$@"
}

expect "first build" "about.html index.html odd.html"
expect "second run" ""
touch_now parts/links.txt
expect "part at depth 2" "about.html"
touch_now parts/header.txt
expect "part at depth 1" "index.html"
touch_now logo.svg
expect "file a function asked about" "about.html"
touch_now defs.txt
expect "definition file" "about.html index.html"
touch_now about.tq
expect "source" "about.html"
touch_now style.css
expect "file only named in a tag" ""
touch_now "$odd"
expect "part with a space, # and \$ in its name" "odd.html"
# A deleted part: the tool still runs tq (the depfile's empty rule), and the site's
# --message-format=gnu --fatal-warnings make the page fail with the including file and line.
cp parts/links.txt "$work/links.txt"
rm parts/links.txt
if log=$(build); then
  echo "FAIL: part deleted: the build passed"
  failures=$((failures + 1))
elif ! grep -qF "parts/nav.txt:3: warning: %insert_file%: file 'parts/links.txt' not found" <<< "$log"; then
  echo "FAIL: part deleted: no warning naming the file and line: $log"
  failures=$((failures + 1))
else
  echo "ok: part deleted: the build fails at parts/nav.txt:3"
fi
cp "$work/links.txt" parts/links.txt
touch_now parts/links.txt
expect "part made again" "about.html"
expect "run after it was made again" ""

# An installed tq (stripped, as the README's user install does), found on PATH: make TQ=tq.
DESTDIR="$work/stage" cmake --install "$build_folder" --prefix /usr/local --strip > /dev/null
path=$work/stage/usr/local/bin:$PATH
make_tq=tq
rm -rf out .ninja_deps .ninja_log
expect "installed tq, first build" "about.html index.html odd.html"
expect "installed tq, second run" ""
if [ "$tool" = make ]; then
  touch_now "$work/stage/usr/local/bin/tq"
  expect "installed tq made new" "about.html index.html odd.html"
fi
[ "$failures" -eq 0 ]
