#!/usr/bin/env bash
# The manual page is read by groff with every warning on, or by mandoc's checker, and gives
# no message.
# Usage: man_page_test.sh groff|mandoc MAN_PAGE
set -euo pipefail
tool=$1
page=$2
command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 77; }
case $tool in
  groff) warnings=$(groff -man -ww -z "$page" 2>&1) ;;
  mandoc) warnings=$(mandoc -Tlint "$page" 2>&1) || true ;;
  *) echo "unknown checker $tool"; exit 2 ;;
esac
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
