#!/usr/bin/env bash
# The Windows zip that cpack makes (cpack --preset windows-zip): one folder tq-VERSION-windows/
# holding exactly x86_64/tq.exe (a PE file for x86-64), i686/tq.exe (one for i386), tq.html (the
# manual, describing every option of --help), README.md, LICENSE and the doc/ pages the README
# links; both exes, unpacked, run a page under the launcher and end --help with where the page
# language is described.
# Usage: windows_zip_test.sh ZIP [LAUNCHER] (LAUNCHER: wine, in a prefix the caller made)
set -euo pipefail
zip=$(realpath "$1")
launcher=${2:-wine}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
cmake -E tar xf "$zip"
top=$(basename "$zip" .zip)
[ -d "$top" ] || { echo "the zip holds no folder $top"; exit 1; }
listed=$(find . -type f | LC_ALL=C sort | tr '\n' ' ')
# The doc/ pages are those the README links, so that every link of the README holds there.
docs=$(grep -o '](doc/[A-Za-z0-9_.-]*\.md)' "$top/README.md" | sed "s|](|./$top/|; s|)\$||" | LC_ALL=C sort -u | tr '\n' ' ')
expected="./$top/LICENSE ./$top/README.md ${docs}./$top/i686/tq.exe ./$top/tq.html ./$top/x86_64/tq.exe "
[ "$listed" = "$expected" ] || { echo "the zip holds: $listed"; echo "expected:      $expected"; exit 1; }

# The machine field of the PE header (at the offset that the DOS header gives at 0x3c).
machine() {
  local pe
  pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  [ "$(od -An -c -j"$pe" -N2 "$1" | tr -d ' ')" = PE ] || { echo "none"; return; }
  od -An -tx2 -j$((pe + 4)) -N2 "$1" | tr -d ' '
}
[ "$(machine "$top/x86_64/tq.exe")" = 8664 ] || { echo "x86_64/tq.exe is no x86-64 PE file"; exit 1; }
[ "$(machine "$top/i686/tq.exe")" = 014c ] || { echo "i686/tq.exe is no i386 PE file"; exit 1; }
cmp -s "$top/LICENSE" /dev/null && { echo "LICENSE is empty"; exit 1; }
head -c 15 "$top/tq.html" | grep -qx '<!DOCTYPE html>' || { echo "tq.html is no HTML page"; exit 1; }

printf 'a\r\n%%insert_file%% p.txt\r\n' > page.tq
printf 'P\r\n' > p.txt
for arch in x86_64 i686; do
  exe=$top/$arch/tq.exe
  help=$($launcher "$exe" --help | tr -d '\r')
  grep -q 'the manual: man tq, or tq.html in the Windows zip\.$' <<< "$help" ||
    { echo "$arch: --help does not end with where the page language is described"; exit 1; }
  # The manual describes every option that --help lists.
  for option in $(grep -o -- '--[a-z-]*' <<< "$help" | sort -u); do
    grep -qF -- "<b>$option" "$top/tq.html" || { echo "tq.html does not describe $option"; exit 1; }
  done
  page=$($launcher "$exe" --quiet --no-markers --newline=lf page.tq | od -An -c | tr -s ' ')
  [ "$page" = " a \n P \n" ] || { echo "$arch: the page came out as: $page"; exit 1; }
  echo "ok: $arch/tq.exe"
done
