#!/usr/bin/env bash
# The bash completion offers the options, their values and the .tq sources at the right
# places, whether or not bash breaks "--name=value" at "=".
# Usage: completion_test.sh COMPLETION_FILE [TQ_BINARY]
set -uo pipefail
source "$1" || exit 1
tq=${2:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir parts out
touch index.tq about.tq notes.txt parts/nav.tq out/page.html

failed=0
# check EXPECTED WORD...: completes the last WORD of the command line WORD... and compares
# the offers (sorted, one space between) with EXPECTED.
check() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tq
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  got=${got% }
  if [ "$got" != "$expected" ]; then
    echo "FAIL: [$*]: expected [$expected], got [$got]"
    failed=1
  fi
}

check "about.tq index.tq out parts" tq ""
check "index.tq" tq i
check "parts/nav.tq" tq parts/
check "-- --charset --define --depfile --fatal-warnings --help --include-dir --message-format --newline --no-markers --output --quiet --strict --target --version -D -I -o -q" tq -
check "--define --depfile" tq --de
check "--depfile" tq --dep
check "auto cp1252 utf-8 utf8 windows-1252" tq --charset ""
check "utf-8 utf8" tq --charset u
check "auto cp1252 utf-8 utf8 windows-1252" tq --charset = ""
check "windows-1252" tq --charset = w
check "--charset=auto" tq --charset=a
check "--charset=utf-8 --charset=utf8" tq --charset=u
check "out/page.html" tq -o out/p
check "out/page.html" tq --output = out/p
check "" tq --target ""
check "classic gnu" tq --message-format ""
check "--message-format=gnu" tq --message-format=g
check "crlf lf" tq --newline ""
check "--newline=lf" tq --newline=l
check "out parts" tq -I ""
check "parts" tq --include-dir = p
check "" tq -D ""
check "about.tq index.tq out parts" tq -q -D a=b --strict ""
# Past an option's value the source comes; past the source and after "--" no option.
check "about.tq index.tq out parts" tq --charset utf-8 ""
check "about.tq index.tq out parts" tq --charset = utf8 -o x.html ""
check "" tq index -
check "" tq -- -
check "about.tq" tq --fatal-warnings -- a
check "" tq -- index ""
# Every option of tq's help text, long and short form, is in the completion's table.
if [ -n "$tq" ]; then
  while read -r option; do
    [ -n "${_tq_option_takes[$option]+set}" ] || {
      echo "FAIL: $option of tq --help is not in the completion's table"
      failed=1
    }
  done < <("$tq" --help | tr -d '\r' | grep -oE '^ +(-[A-Za-z], )?--[a-z-]+' | tr -d ',' | tr ' ' '\n' | grep .)
fi
exit $failed
