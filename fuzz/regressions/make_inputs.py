#!/usr/bin/env python3
"""Writes the inputs of the open findings that are too large to keep, into the given folder.

    python3 fuzz/regressions/make_inputs.py DIR
    build/fuzz/fuzz/replace_engine_fuzz -timeout=10 DIR/replace_engine_fuzz-slow_page_too_large
"""
import sys
from pathlib import Path

# Mode, tuning, the 21 steps (see fuzz/replace_engine_fuzz.cpp), then the text: 5,000 times
# "aaa " in the alphabet "ab$ x" (byte 0 stands for "a", byte 3 for " ").
STEPS = bytes.fromhex("7d00148e0000000000000001070000000000000000c80001130000000000002b0000000000000000005b00000000000000a700000000000000000300000038000238000298000303030300000000000002000000e70000000000000000030309050800003e00000000000000027f0000000000000000020000000000000000")

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
(out / "replace_engine_fuzz-slow_page_too_large").write_bytes(STEPS + bytes([0, 0, 0, 3]) * 5000)
