#!/usr/bin/env python3
"""Times tq on generated pages of N and 4N lines of one shape and fails when the time grows
much faster than the page (time ratio above 8 for 4 times the lines).

    python3 fuzz/regressions/line_scan_quadratic.py build/release/tq [lines]

Shapes (the pages are made in a temporary folder when the script runs):
  percent_lines  - every line holds "%" but no directive: Write_Page
  script_lines   - every line holds "script" and none may be a comment: Strip_Comment_Lines
"""
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SHAPES = {
    "percent_lines": b"a%b\r\n",
    "script_lines": b"script\r\n",
}


def seconds(tq, folder, line, count):
    page = Path(folder) / "page.tq"
    page.write_bytes(line * count)
    start = time.monotonic()
    subprocess.run([tq, str(page)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.monotonic() - start


def main():
    tq = sys.argv[1]
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 50000
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        for name, line in SHAPES.items():
            small = seconds(tq, folder, line, lines)
            large = seconds(tq, folder, line, 4 * lines)
            ratio = large / max(small, 0.01)
            bad = large > 0.2 and ratio > 8
            failed = failed or bad
            print(f"{name}: {lines} lines {small:.2f} s, {4 * lines} lines {large:.2f} s, "
                  f"ratio {ratio:.1f}{'  QUADRATIC' if bad else ''}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
