#!/usr/bin/env python3
"""Runs two builds of tq on the benchmark pages (bench/gen_pages.py) and checks that they write
the same bytes: standard output, standard error with the closing line's seconds taken out, and
the exit code.

    bench/compare_builds.py TQ_A TQ_B [--launcher-b WORDS] [--mb 5]

--launcher-b starts the second build (for a Windows tq.exe: --launcher-b wine).
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def run(command, folder, name):
    env = dict(os.environ, TZ="UTC", LC_ALL="C")
    p = subprocess.run(command + [name], cwd=folder, env=env, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
    err = re.sub(rb"\(\d+[.,]\d\d sec\.\)", b"(@ sec.)", p.stderr)
    return hashlib.sha256(p.stdout).hexdigest(), len(p.stdout), hashlib.sha256(err).hexdigest(), p.returncode


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tq_a")
    ap.add_argument("tq_b")
    ap.add_argument("--launcher-b", default="")
    ap.add_argument("--mb", type=float, default=5)
    a = ap.parse_args()
    first = [os.path.abspath(a.tq_a)]
    second = a.launcher_b.split() + [os.path.abspath(a.tq_b)]
    folder = tempfile.mkdtemp(prefix="tq-compare-")
    try:
        subprocess.run([sys.executable, os.path.join(HERE, "gen_pages.py"), folder, str(a.mb)], check=True)
        differ = 0
        for name in sorted(n[:-3] for n in os.listdir(folder) if n.endswith(".tq")):
            x, y = run(first, folder, name), run(second, folder, name)
            same = x == y
            differ += 0 if same else 1
            print("%-12s %s  %d bytes of output" % (name, "same" if same else "DIFFERS", x[1]))
            if not same:
                print("  a: %s\n  b: %s" % (x, y))
        return 1 if differ else 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
