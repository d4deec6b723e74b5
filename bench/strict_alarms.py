#!/usr/bin/env python3
"""Runs tq --strict over real HTML pages and counts the pages that warn, by warning.

    bench/strict_alarms.py [--tq PATH] FOLDER...

Every *.html below the folders is run as the source (gnu form); the script prints how many
pages warn, for each kind of warning, and checks that --strict changes no byte of any page.
Debian's -doc packages (python3.11-doc, postgresql-doc-15, apache2-doc, ...) install such pages.
"""
import argparse
import collections
import concurrent.futures
import os
import re
import subprocess
import sys

KINDS = [
    ("unknown directive", r"unknown directive"),
    ("unknown function", r"unknown function"),
    ("no closing ')%'", r"has no closing"),
    ("'$NAME$' left", r"left in the page"),
    ("not a definition", r"not a definition"),
    ("file function's file missing", r"': (file '.*' not found|no file matches)"),
    ("directive after text", r"takes its whole line"),
    ("'rem' word dropped", r"dropped as a comment"),
    ("definition inside a word", r"is replaced inside"),
    ("defined again", r"defined again"),
    ("blank line in <pre>", r"blank line inside <pre>"),
    ("UTF-8 read as windows-1252", r"UTF-8 read as windows-1252"),
    ("parameter spells an option", r"is one of tq's options"),
    ("part not found", r"%insert_file%: file|%include_usr%: file"),
]


def run(tq, page):
    folder, name = os.path.split(page)
    plain = subprocess.run([tq, "--message-format=gnu", name], cwd=folder,
                           capture_output=True)
    strict = subprocess.run([tq, "--strict", "--message-format=gnu", name], cwd=folder,
                            capture_output=True)
    return page, strict.stderr.decode("latin-1"), plain.stdout == strict.stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tq", default="build/release/tq")
    ap.add_argument("--show", default="", help="print the warnings of this kind's pages")
    ap.add_argument("folders", nargs="+")
    a = ap.parse_args()
    tq = os.path.abspath(a.tq)
    pages = sorted(os.path.join(d, f) for root in a.folders for d, _, fs in os.walk(root, followlinks=True)
                   for f in fs if f.endswith(".html"))
    by_kind = collections.Counter()
    warned, changed = 0, []
    with concurrent.futures.ThreadPoolExecutor(6) as pool:
        for page, err, same in pool.map(lambda p: run(tq, p), pages):
            if not same:
                changed.append(page)
            lines = [l for l in err.splitlines() if ": warning: " in l]
            if lines:
                warned += 1
            kinds = set()
            for line in lines:
                for kind, pattern in KINDS:
                    if re.search(pattern, line):
                        kinds.add(kind)
                        if a.show and a.show in kind:
                            print(page, line)
                        break
                else:
                    kinds.add("other: " + line.split(": warning: ")[1][:40])
            by_kind.update(kinds)
    print("%d pages, %d warn" % (len(pages), warned))
    for kind, n in by_kind.most_common():
        print("  %5d  %s" % (n, kind))
    for page in changed:
        print("page bytes differ under --strict:", page)
    return 1 if changed else 0


if __name__ == "__main__":
    sys.exit(main())
