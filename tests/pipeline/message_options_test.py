#!/usr/bin/env python3
"""The options that only add messages leave the page's bytes alone.

    message_options_test.py TQ

Runs TQ on the sites of bench/record_outputs.py (random sites, some with byte order marks), on
small benchmark pages, and on generated sites aimed at the replacements (parameters holding line
breaks, names of both charsets written in other letter cases, parts, inline functions), each
without and with --strict, --message-format=gnu, --quiet and all three, and compares standard
output byte for byte when the run without them wrote the page (success or caution). A failure
report goes to standard output in the classic form and to standard error under gnu, standard
output then empty. --fatal-warnings is compared on the runs that warn of nothing. The clock is
fixed by SOURCE_DATE_EPOCH, so that the time stamps are the same in every run.
"""
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import record_outputs  # noqa: E402

OPTION_SETS = [["--strict"], ["--message-format=gnu"], ["--quiet"],
               ["--strict", "--message-format=gnu", "--quiet"]]
ENV = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", TZ="UTC", LC_ALL="C")


def run(tq, folder, args):
    p = subprocess.run([tq] + args, cwd=folder, env=ENV, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=60)
    return p.returncode, p.stdout, p.stderr


def encode(text, utf8):
    return text.encode("utf-8" if utf8 else "cp1252")


def other_case(rng, text):
    return "".join(c.upper() if rng.random() < 0.5 else c.lower() for c in text)


def break_site(rng):
    """A site of names in both charsets' letters, written in other letter cases, parameters
    holding line breaks and names, parts and inline functions."""
    utf8 = rng.random() < 0.5
    words = ["\xf6", "\xc4rger", "big", "a", "Stra\xdfe", "x1", "\xe9t\xe9", "ab"]
    names = ["$%s$" % w for w in words]
    pieces = ["lorem", "a < b", "\xe4\xf6\xfc", "100%", "$this_param_1$", "$THIS_PARAM_2$",
              "$this_filename$", "%get_file_filesize(p.txt)%", "%make_url_canonical(\"a b\")%",
              "%insert_file% p.txt", "%insert_file% missing.txt", "%unknown_thing%", "$left$"]

    def line():
        items = [rng.choice(pieces) if rng.random() < 0.4 else other_case(rng, rng.choice(names))
                 for _ in range(rng.randint(0, 5))]
        return " ".join(items)

    def text(count):
        return "".join(line() + rng.choice(["\r\n"] * 6 + ["\n", "\r"]) for _ in range(count))

    defs = "".join("%s=%s\r\n" % (rng.choice(names), " ".join(
        rng.choice(names + pieces[:4]) for _ in range(rng.randint(0, 3))))
        for _ in range(rng.randint(0, 8)))
    page = "%include_usr% d.txt\r\n" + text(rng.randint(1, 20))
    if utf8 and rng.random() < 0.3:
        page = "<meta charset=utf-8>\r\n" + page
    files = {"page.tq": encode(page, utf8), "d.txt": encode(defs, utf8),
             "p.txt": encode(text(rng.randint(0, 4)), utf8)}
    values = ["x\ny", "a\rb", "\r\n", "$big$\n", "p\n$\xd6$", "$A$\r$AB$", "plain", "", "\n\n"]
    params = ["page"] + [rng.choice(values) for _ in range(rng.randint(0, 3))]
    params = [p.encode("utf-8" if utf8 else "cp1252").decode("utf-8", "surrogateescape")
              for p in params]
    if utf8 and not page.startswith("<meta") and rng.random() < 0.7:
        params = ["--charset=utf-8"] + params
    return files, params


def check_site(tq, folder, params, name, faults):
    base = run(tq, folder, params)
    for options in OPTION_SETS:
        got = run(tq, folder, options + params)
        gnu = "--message-format=gnu" in options
        if base[0] == 0:
            if got[1] != base[1]:
                faults.append("%s: %s changes the page" % (name, " ".join(options)))
        elif base[0] == 1 and base[1].startswith(b"Failure: "):
            want_out = b"" if gnu else base[1]
            if got[1] != want_out or (gnu and b"tq: error: " not in got[2]):
                faults.append("%s: %s reports the failure elsewhere" % (name, " ".join(options)))
    if base[0] == 0 and b"Warning" not in base[2] and b"Warning" not in base[1]:
        got = run(tq, folder, ["--fatal-warnings"] + params)
        if got[:2] != base[:2]:
            faults.append("%s: --fatal-warnings changes a run without warnings" % name)


def main():
    tq = os.path.abspath(sys.argv[1])
    faults = []
    with tempfile.TemporaryDirectory() as scratch:
        folder = os.path.join(scratch, "site")
        # No time stamps of the run in the record's words: only SOURCE_DATE_EPOCH fixes them,
        # and the file functions read the files' own times.
        for i in range(300):
            files, params = record_outputs.random_site(random.Random(i))
            if i % 5 == 0:
                files = record_outputs.with_byte_order_marks(random.Random(-1 - i), files)
            record_outputs.write_files(folder, files)
            check_site(tq, folder, params, "random site %d" % i, faults)
        for i in range(300):
            files, params = break_site(random.Random(1000 + i))
            record_outputs.write_files(folder, files)
            check_site(tq, folder, params, "break site %d" % i, faults)
        bench = os.path.join(scratch, "bench")
        os.makedirs(bench)
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "gen_pages.py"), bench, "0.05"],
                       check=True, stdout=subprocess.DEVNULL)
        for name in sorted(os.listdir(bench)):
            if name.endswith(".tq"):
                check_site(tq, bench, [name[:-3]], "bench page " + name, faults)
    for f in faults:
        print(f)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
