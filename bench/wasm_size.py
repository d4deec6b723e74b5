#!/usr/bin/env python3
"""The WebAssembly module's size: the wasm that build/wasm/tq_browser.js holds (-sSINGLE_FILE
keeps it there in base64), plain and gzipped, and the JavaScript around it; checks the targets
(at most 400 KB of wasm, 160 KB gzipped).

    bench/wasm_size.py [build/wasm/tq_browser.js]
"""
import base64
import gzip
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
MAX_WASM = 400 * 1000
MAX_GZIPPED = 160 * 1000


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "wasm", "tq_browser.js")
    with open(path, "rb") as f:
        script = f.read()
    found = re.search(rb"data:application/octet-stream;base64,([A-Za-z0-9+/=]+)", script)
    if not found:
        sys.exit("%s holds no wasm in base64 (a build without -sSINGLE_FILE?)" % path)
    wasm = base64.b64decode(found.group(1))
    glue = len(script) - len(found.group(0))
    rows = [("module (wasm)", len(wasm), MAX_WASM),
            ("module (wasm, gzip -9)", len(gzip.compress(wasm, 9)), MAX_GZIPPED),
            ("JavaScript around it", glue, None),
            ("tq_browser.js (as shipped in the page)", len(script), None)]
    failed = False
    print("%-40s %10s %10s" % ("WebAssembly build", "bytes", "target"))
    for name, size, target in rows:
        over = target is not None and size > target
        failed = failed or over
        print("%-40s %10d %10s%s" % (name, size, "<= %d" % target if target else "",
                                     "  OVER" if over else ""))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
