#!/usr/bin/env python3
"""Writes the inputs of the peer programs for a benchmark page (m4, cpp, sed) and runs the
one-pass peers (python; perl is run by bench/run.py from peer_onepass.pl)."""
import os
import re
import sys


def read_defs(path):
    defs = []
    with open(path, encoding="latin-1", newline="") as f:
        for line in f.read().split("\r\n"):
            if "=" in line and not line.startswith(";") and not line.startswith("="):
                name, value = line.split("=", 1)
                defs.append((name, value))
    return defs


def page_body(path):
    with open(path, encoding="latin-1", newline="") as f:
        return "".join(l for l in f.read().splitlines(True) if not l.lower().startswith("%include_usr%"))


def write_peer_inputs(folder, stem):
    """m4 and cpp see names without dollar signs (their tokens); sed keeps the page."""
    defs = read_defs(os.path.join(folder, stem + ".txt"))
    body = page_body(os.path.join(folder, stem + ".tq"))
    bare = body.replace("$", "")
    with open(os.path.join(folder, stem + ".m4"), "w", encoding="latin-1", newline="") as f:
        f.write("changequote(`[[[', `]]]')dnl\n")
        for n, v in defs:
            f.write("define([[[%s]]], [[[%s]]])dnl\n" % (n.strip("$"), v.replace("$", "")))
        f.write(bare)
    with open(os.path.join(folder, stem + ".cpp.in"), "w", encoding="latin-1", newline="") as f:
        for n, v in defs:
            f.write("#define %s %s\n" % (n.strip("$"), v.replace("$", "")))
        f.write(bare)
    with open(os.path.join(folder, stem + ".sed"), "w", encoding="latin-1", newline="") as f:
        for n, v in defs:
            f.write("s/%s/%s/gI\n" % (re.escape(n).replace("/", "\\/"), v.replace("\\", "\\\\").replace("&", "\\&").replace("/", "\\/")))
    with open(os.path.join(folder, stem + ".body"), "w", encoding="latin-1", newline="") as f:
        f.write(body)


def write_insert_inputs(folder, count):
    with open(os.path.join(folder, "insert%d.tq" % count), encoding="latin-1", newline="") as f:
        lines = f.read().split("\r\n")
    m4, cpp = ["changequote(`[[[', `]]]')dnl\n"], []
    for l in lines:
        if l.startswith("%insert_file%"):
            name = l.split("%")[2].strip().replace("\\", "/")
            m4.append("include([[[%s]]])" % name)
            cpp.append('#include "%s"\n' % name)
        elif l:
            m4.append(l + "\n")
            cpp.append(l + "\n")
    open(os.path.join(folder, "insert%d.m4" % count), "w", encoding="latin-1").write("".join(m4))
    open(os.path.join(folder, "insert%d.cpp.in" % count), "w", encoding="latin-1").write("".join(cpp))


def one_pass_python(folder, stem):
    """One alternation regex of all names over a lower-cased copy, each match looked up."""
    defs = read_defs(os.path.join(folder, stem + ".txt"))
    table = {}
    for n, v in defs:
        table.setdefault(n.lower(), v)
    text = open(os.path.join(folder, stem + ".body"), encoding="latin-1", newline="").read()
    low = text.lower()
    rx = re.compile("|".join(re.escape(n) for n in sorted(table, key=len, reverse=True)))
    out, done = [], 0
    for m in rx.finditer(low):
        out.append(text[done:m.start()])
        out.append(table[m.group(0)])
        done = m.end()
    out.append(text[done:])
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    if sys.argv[1] == "inputs":
        write_peer_inputs(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "insert-inputs":
        write_insert_inputs(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "python":
        one_pass_python(sys.argv[2], sys.argv[3])
