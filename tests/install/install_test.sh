#!/usr/bin/env bash
# cmake --install puts tq and its manual page where GNUInstallDirs says, and the installed
# program runs.
# Usage: install_test.sh BUILD_FOLDER BINDIR MANDIR (the last two relative to the prefix)
set -euo pipefail
build=$1
bindir=$2
mandir=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
test -x "$prefix/$bindir/tq" || { echo "no $bindir/tq"; exit 1; }
test -f "$prefix/$mandir/man1/tq.1" || { echo "no $mandir/man1/tq.1"; exit 1; }
version=$("$prefix/$bindir/tq" --version)
[ "$version" = $'tq (-T-ext -Q-uilter) v1.91\r' ] || { echo "tq --version gave: $version"; exit 1; }
