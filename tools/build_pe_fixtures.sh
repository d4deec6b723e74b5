#!/bin/sh
# Rebuilds the PE fixtures in tests/data/pe/ from tests/data/pe/src/ with the
# MinGW-w64 cross tools (Debian: binutils-mingw-w64, gcc-mingw-w64). The built
# files are committed, so the tests need none of these tools.
#
# Also builds build/pe/verquery.exe, a Windows program that asks the system's
# version functions (under wine: wine's) for values; tools/compare_with_wine.sh
# uses it. It is not committed.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
src="$root/tests/data/pe/src"
out="$root/tests/data/pe"
tools="$root/build/pe"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tools"

# No C runtime, no unwind tables, no time stamp: a few KB and the same bytes on every build.
CFLAGS="-Os -nostdlib -s -fno-asynchronous-unwind-tables -Wl,--no-insert-timestamp"

# fixture ARCH(x64|x86) KIND(exe|dll) OUTPUT [RC]
fixture() {
  arch=$1 kind=$2 name=$3 rc=${4:-}
  case $arch in
    x64) triple=x86_64-w64-mingw32 entry=entry ;;
    x86) triple=i686-w64-mingw32 entry=_entry ;;
  esac
  objects="$src/entry.c"
  if [ -n "$rc" ]; then
    "$triple-windres" -I "$src" -I "$tmp" -O coff -o "$tmp/$name.res.o" "$src/$rc"
    objects="$objects $tmp/$name.res.o"
  fi
  shared=
  [ "$kind" = dll ] && shared=-shared
  # shellcheck disable=SC2086  # word splitting of the flag lists is wanted
  "$triple-gcc" $CFLAGS $shared "-Wl,--entry=$entry" -o "$out/$name" $objects
}

python3 "$src/crafted_block.py" "$tmp/crafted_block.bin"

fixture x64 exe de_three_keys_x64.exe de_three_keys.rc
fixture x86 exe de_three_keys_x86.exe de_three_keys.rc
fixture x86 exe us_three_keys_x86.exe us_three_keys.rc
fixture x64 exe second_translation_x64.exe second_translation.rc
fixture x64 exe missing_key_x64.exe missing_key.rc
fixture x64 exe no_translation_x64.exe no_translation.rc
fixture x64 exe no_resource_x64.exe
fixture x64 exe non_ascii_x64.exe non_ascii.rc
fixture x64 exe quirks_x64.exe quirks.rc
fixture x64 exe crafted_x64.exe crafted.rc
fixture x64 dll de_three_keys_x64.dll de_three_keys.rc
fixture x86 dll us_three_keys_x86.dll us_three_keys.rc

x86_64-w64-mingw32-gcc -Os -s -o "$tools/verquery.exe" "$src/verquery.c" -lversion
