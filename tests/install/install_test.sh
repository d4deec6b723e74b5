#!/usr/bin/env bash
# cmake --install puts tq, its manual page, the bash completion and the copyright file where
# GNUInstallDirs says, and the installed program runs.
# Usage: install_test.sh BUILD_FOLDER BINDIR MANDIR DATADIR DOCDIR (the last four relative to
# the prefix)
set -euo pipefail
build=$1
bindir=$2
mandir=$3
datadir=$4
docdir=$5
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
test -x "$prefix/$bindir/tq" || { echo "no $bindir/tq"; exit 1; }
for file in "$mandir/man1/tq.1" "$datadir/bash-completion/completions/tq" "$docdir/copyright" \
    "$docdir/changelog"; do
  test -f "$prefix/$file" || { echo "no $file"; exit 1; }
done
version=$("$prefix/$bindir/tq" --version)
[ "$version" = $'tq (-T-ext -Q-uilter) v1.91\r' ] || { echo "tq --version gave: $version"; exit 1; }
