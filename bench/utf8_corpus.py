#!/usr/bin/env python3
"""Runs tq over the Chinese and Japanese HTML pages of Debian's documentation packages and counts
the outputs that are valid UTF-8.

    bench/utf8_corpus.py --tq PATH [--no-install]

The packages are installed with apt-get when missing (unless --no-install). Every page is run
as it is (the page declares its charset, so tq reads it as UTF-8), with --charset utf-8, and, for
comparison only, with --charset windows-1252 (the bytes read as Windows-1252, as pages without a
sign of UTF-8 are). The counts: pages, inputs that are valid UTF-8, inputs holding the bytes E4 or
C4, and for each run the outputs that are valid UTF-8 and the runs that failed. The exit code is
1 when, in a UTF-8 run, the output of a valid input is not valid UTF-8 or a run fails.
"""
import argparse
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

PACKAGES = [
    "debian-reference-zh-cn", "debian-reference-ja", "developers-reference-ja", "maint-guide-ja",
    "maint-guide-zh-cn", "debian-faq-ja", "debian-faq-zh-cn", "debian-policy-ja",
    "debian-reference-zh-tw", "maint-guide-zh-tw",
]


def installed(package):
    return subprocess.run(["dpkg", "-s", package], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def install_missing():
    missing = [p for p in PACKAGES if not installed(p)]
    if not missing:
        return
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(["apt-get", "install", "-y", "-qq"] + missing, check=True, env=env)


def pages():
    """(package, path, bytes) for every HTML page the packages hold, in a fixed order."""
    found = []
    for package in PACKAGES:
        listing = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True,
                                 check=True).stdout.split("\n")
        for path in sorted(listing):
            if not (path.endswith(".html") or path.endswith(".html.gz")) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                data = f.read()
            if path.endswith(".gz"):
                data = gzip.decompress(data)
            found.append((package, path, data))
    return found


def valid_utf8(data):
    try:
        data.decode("utf-8", errors="strict")
        return True
    except UnicodeDecodeError:
        return False


def run_tq(tq, folder, data, options):
    with open(os.path.join(folder, "page.html"), "wb") as f:
        f.write(data)
    r = subprocess.run([tq] + options + ["page.html"], cwd=folder, capture_output=True)
    return r.returncode, r.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tq", required=True)
    parser.add_argument("--no-install", action="store_true")
    args = parser.parse_args()
    tq = os.path.abspath(args.tq)
    if not args.no_install:
        install_missing()
    corpus = pages()
    runs = {"as declared": [], "--charset utf-8": ["--charset", "utf-8"],
            "--charset windows-1252": ["--charset", "windows-1252"]}
    counts = {name: {"valid": 0, "failed": 0} for name in runs}
    bad = []
    valid_inputs = sum(1 for _, _, data in corpus if valid_utf8(data))
    with_bytes = sum(1 for _, _, data in corpus if b"\xe4" in data or b"\xc4" in data)
    folder = tempfile.mkdtemp(prefix="tq_utf8_corpus_")
    try:
        for package, path, data in corpus:
            for name, options in runs.items():
                code, out = run_tq(tq, folder, data, options)
                if code != 0:
                    counts[name]["failed"] += 1
                    bad.append(f"{name}: {path}: exit code {code}")
                elif valid_utf8(out):
                    counts[name]["valid"] += 1
                elif valid_utf8(data) and "windows" not in name:
                    bad.append(f"{name}: {path}: output is not valid UTF-8")
    finally:
        shutil.rmtree(folder)
    print(f"pages: {len(corpus)}")
    print(f"valid UTF-8 inputs: {valid_inputs}")
    print(f"inputs holding E4 or C4: {with_bytes}")
    for name in runs:
        print(f"{name}: valid UTF-8 outputs {counts[name]['valid']} of {len(corpus)}, "
              f"failed runs {counts[name]['failed']}")
    for line in bad:
        print(line)
    return 1 if bad or not corpus else 0


if __name__ == "__main__":
    sys.exit(main())
