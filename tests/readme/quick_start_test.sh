#!/usr/bin/env bash
# The README's quick start, run as the README shows it: its sh block makes the site and builds
# the page, which must hold the lines of the README's html block after it (CR LF ended), and a
# second make does nothing. Then the make and ninja blocks of "A value of its own for each page"
# give two pages their own titles (ninja's skipped when it is missing).
# Usage: quick_start_test.sh README TQ_BINARY
set -euo pipefail
readme=$(realpath "$1")
export PATH="$(dirname "$(realpath "$2")"):$PATH"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# block SECTION LANGUAGE: the first fenced block of LANGUAGE after the heading SECTION.
block() {
  awk -v section="$1" -v fence="\`\`\`$2" '
    $0 == section { in_section = 1; next }
    in_section && $0 == fence { in_block = 1; next }
    in_block && $0 == "```" { found = 1; exit }
    in_block { print }
    END { exit !found }' "$readme"
}
block "## Quick start" sh > quick_start.sh || { echo "no sh block in the quick start"; exit 1; }
block "## Quick start" html > expected.html || { echo "no html block in the quick start"; exit 1; }

bash -e quick_start.sh > make.log 2>&1 || { cat make.log; echo "the quick start failed"; exit 1; }
cd mysite
sed 's/$/\r/' ../expected.html | cmp - out/index.html ||
  { echo "out/index.html is not the README's:"; cat -A out/index.html; exit 1; }
make -q out/index.html || { echo "a second make would build the page again"; exit 1; }

# Per-page values: the make rule, then the ninja one, with a definition file's title they beat.
cp index.tq about.tq
printf '$site$=My Site\n$title$=From defs.txt\n' > defs.txt
block "## A value of its own for each page" make > Makefile || { echo "no make block"; exit 1; }
block "## A value of its own for each page" ninja > build.ninja || { echo "no ninja block"; exit 1; }
titles() { grep -h '<title>' "$@" | tr -d '\r' | tr '\n' '|'; }
rm -rf out
make -s out/index.html out/about.html > /dev/null 2>&1 || { make out/index.html; exit 1; }
got=$(titles out/index.html out/about.html)
[ "$got" = '<title>Home - My Site</title>|<title>About us - My Site</title>|' ] ||
  { echo "make gave the titles $got"; exit 1; }
if command -v ninja > /dev/null; then
  rm -rf out
  ninja > /dev/null || { ninja; exit 1; }
  got=$(titles out/about.html)
  [ "$got" = '<title>About us - My Site</title>|' ] || { echo "ninja gave the title $got"; exit 1; }
fi
echo "ok: the README's quick start and per-page values"
