#!/usr/bin/env bash
# The manual page is read by groff with every warning on and gives none.
# Usage: man_page_test.sh MAN_PAGE
set -euo pipefail
command -v groff > /dev/null || { echo "groff is not installed"; exit 77; }
warnings=$(groff -man -ww -z "$1" 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
