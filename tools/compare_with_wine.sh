#!/bin/sh
# Asks wine's version functions (build/pe/verquery.exe, built by
# tools/build_pe_fixtures.sh) and ours (build/pe/pe_query) the same queries on
# every fixture and prints the differences. wine is a second implementation,
# not Windows: a difference is a question, not a verdict.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
data="$root/tests/data/pe"
tools="$root/build/pe"
# Debian's wine launcher runs 64-bit programs with wine64 (which is not on PATH).
wine=${WINE:-wine}
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$tools/wineprefix}"

c++ -std=c++17 -O1 -I "$root/src" -o "$tools/pe_query" \
  "$root/tools/pe_query.cpp" "$root/src/platform/Pe_Version.cpp"

set -- '#block' '\' '\VarFileInfo\Translation' '\VarFileInfo' '\StringFileInfo' \
  '\StringFileInfo\0C0704E4\X_Version_Info' '\StringFileInfo\0C0704E4\X_Release_Info' \
  '\StringFileInfo\0C0704E4\X_DateTime_Info' '\StringFileInfo\040904B0\X_Version_Info' \
  '\StringFileInfo\040904B0\X_Release_Info' '\StringFileInfo\040904B0\X_DateTime_Info' \
  '\StringFileInfo\040704E4\X_Version_Info' '\StringFileInfo\040704E4\X_Release_Info' \
  '\StringFileInfo\040704E4\X_DateTime_Info' '\stringfileinfo\0c0704e4\x_version_info' \
  '\StringFileInfo\0C0704E4\X_Version' '\StringFileInfo\0C07' 'StringFileInfo\0C0704E4\X_Version_Info' \
  '\\StringFileInfo\\0C0704E4\\X_Version_Info\' '\StringFileInfo\0C0704E4\BestFit' \
  '\StringFileInfo\0C0704E4\Astral' '\StringFileInfo\0C0704E4\LoneSurrogate' \
  '\StringFileInfo\0C0704E4\NoByte' '\StringFileInfo\0C0704E4\GR%D6%DFE' \
  '\StringFileInfo\040904B0\CompanyName' \
  '\StringFileInfo\040904B0\ZeroLength' '\StringFileInfo\040904B0\NulInside' \
  '\StringFileInfo\040904B0\Short' '\StringFileInfo\040904B0\LongNul' \
  '\StringFileInfo\040904B0\LongNoNul' '\StringFileInfo\040904B0\InBytes' \
  '\StringFileInfo\040904B0\Dup' '\StringFileInfo\T0\K' '\StringFileInfo\T1\K' \
  '\StringFileInfo\T2\K'

status=0
for f in "$data"/*.exe "$data"/*.dll; do
  name=$(basename "$f")
  "$tools/pe_query" "$f" "$@" >"$tools/$name.ours"
  # wine's console turns LF into CRLF; the file name goes in as a Windows path.
  "$wine" "$tools/verquery.exe" "Z:$f" "$@" 2>/dev/null | tr -d '\r' >"$tools/$name.wine"
  if diff "$tools/$name.wine" "$tools/$name.ours" >"$tools/$name.diff"; then
    echo "$name: same"
  else
    echo "$name: differs (< wine, > ours)"
    cat "$tools/$name.diff"
    status=1
  fi
done
exit $status
