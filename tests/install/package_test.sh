#!/usr/bin/env bash
# cpack -G DEB makes a package with the program (stripped, its Depends from dpkg-shlibdeps),
# the manual page, the completion, the copyright file and the changelog (those two
# compressed with gzip -9n); unpacked into a scratch root, the program runs from there.
# Usage: package_test.sh BUILD_FOLDER
set -euo pipefail
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "cpack made no single .deb"; exit 1; }
deb=${debs[0]}

root=$scratch/root
dpkg -x "$deb" "$root"
expected=$(printf '%s\n' ./usr/bin/tq ./usr/share/bash-completion/completions/tq \
  ./usr/share/doc/tq/changelog.gz ./usr/share/doc/tq/copyright ./usr/share/man/man1/tq.1.gz)
files=$(cd "$root" && find . -type f | sort)
[ "$files" = "$expected" ] || { echo "the package holds:"; echo "$files"; exit 1; }

# gzip -9n: no file name and no time stamp in the header (flags 0, time 0), best compression
# (extra flags 2).
for gz in usr/share/man/man1/tq.1.gz usr/share/doc/tq/changelog.gz; do
  header=$(od -An -tx1 -N10 "$root/$gz" | tr -d ' \n')
  [ "${header:0:6}" = 1f8b08 ] && [ "${header:6:10}" = 0000000000 ] && [ "${header:16:2}" = 02 ] ||
    { echo "$gz: gzip header $header is not that of gzip -9n"; exit 1; }
done
cmp <(gzip -dc "$root/usr/share/doc/tq/changelog.gz") "$(dirname "$0")/../../doc/changelog"
cmp "$root/usr/share/doc/tq/copyright" "$(dirname "$0")/../../LICENSE"

# Stripped: no symbol table left.
if readelf -S "$root/usr/bin/tq" | grep -q '\.symtab'; then
  echo "usr/bin/tq is not stripped"
  exit 1
fi
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* ]] || { echo "Depends: $depends (no libc6 from dpkg-shlibdeps)"; exit 1; }
[ "$(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)" = "tq 1.91" ] ||
  { echo "the package is not tq 1.91"; exit 1; }

# The unpacked program runs on a page.
version=$("$root/usr/bin/tq" --version)
[ "$version" = $'tq (-T-ext -Q-uilter) v1.91\r' ] || { echo "tq --version gave: $version"; exit 1; }
printf '; a comment\r\n<p>$this_param_1$</p>\r\n' > "$scratch/page.tq"
page=$("$root/usr/bin/tq" "$scratch/page" packaged 2> /dev/null)
[ "$page" = $'<p>packaged</p>\r' ] || { echo "the unpacked tq wrote: $page"; exit 1; }
