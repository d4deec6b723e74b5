#!/usr/bin/env python3
"""Records what a build of tq writes for a fixed set of pages, so that two builds can be shown to
give the same bytes.

    bench/record_outputs.py --tq PATH --out FILE [--bench-mb 5] [--random 300]
        (PATH a dynamically linked build: cmake -S . -B build/rec -DCMAKE_BUILD_TYPE=Release
         -DTQ_BUILD_TESTS=OFF -DTQ_STATIC=OFF)
    bench/record_outputs.py --compare FILE_A FILE_B [--page-only]

--options "--strict" puts options before every run's parameters; --page-only compares standard
output alone (an option that only adds messages leaves it as it is).

The pages: the benchmark pages (bench/gen_pages.py at --bench-mb), every pathological row at two
sizes (its N and 8N for a row that names its work or is marked fixed), and --random generated
sites (pages with directives, definitions, parts, comments, script blocks, entities, indentation,
parameters, inline functions and odd bytes), a tenth of them again with byte order marks opening
some of their parts and definition files. For each run the file
holds the SHA-256 of standard output, of standard error with the closing line's seconds taken
out, and the exit code. The clock is fixed with faketime (file times stay real: every generated
file gets a fixed modification time), so that the time stamps are the same in every run.
"""
import argparse
import hashlib
import json
import os
import random
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import pathological  # noqa: E402

FIXED_TIME = "2026-03-07 13:25:31"
FILE_TIME = 1_700_000_000
PE = os.path.join(ROOT, "tests", "data", "pe", "de_three_keys_x64.exe")


def ensure_faketime():
    if shutil.which("faketime") is None:
        subprocess.run(["apt-get", "install", "-y", "-qq", "faketime"], check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


OPTIONS = []


def run(tq, folder, params):
    params = OPTIONS + params
    env = dict(os.environ, NO_FAKE_STAT="1", TZ="UTC", LC_ALL="C")
    p = subprocess.run(["faketime", "-f", FIXED_TIME, tq] + params, cwd=folder, env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    err = re.sub(rb"\(\d+[.,]\d\d sec\.\)", b"(@ sec.)", p.stderr)
    return "%s %s %d" % (hashlib.sha256(p.stdout).hexdigest()[:32], hashlib.sha256(err).hexdigest()[:32],
                         p.returncode)


def write_files(folder, files):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (FILE_TIME, FILE_TIME))


WORDS = [b"lorem", b"ipsum", b"Gr\xfc\xdfe", b"K\xf6ln", b"\xc4rger", b"\xd6l", b"\xdcber", b"a < b",
         b"x > y", b"p & q", b"<=", b">=", b"<b>", b"</b>", b"&amp;", b"script", b"SCRIPT", b"%", b"$",
         b"\t", b"  ", b"100%", b"=", b"$a$", b"$B$", b"$ab$", b"$this_filename$", b"$THIS_PARAM_1$",
         b"$this_param_2$", b"$this_param_9$", b"$this_generator$", b"$this_datetime$",
         b"$this_exp_datetime$", b"$this_generator_flags$", b"$this_generator_copyright$", b"\x80\x9f\xff"]
DIRECTIVES = [b"%include_usr% d1.txt", b"%include_usr% d2.txt", b"%include_usr% none.txt",
              b"%insert_file% p1.txt", b"%insert_file% p2.txt", b"%INSERT_FILE% sub\\p3.txt",
              b"%insert_file_aspre% p1.txt", b"%insert_file% none.txt", b"%insert_script_ref% a.js",
              b"%insert_style_ref% s.css", b"%ident% +1", b"%ident% -1", b"%ident% 2", b"%ident% x",
              b"%pushident%", b"%popident%", b"<script>", b"</script>", b"; comment", b"// comment",
              b"rem comment", b"  ; indented comment", b"",
              b"%get_file_filesize(p1.txt)%", b"%get_file_filedate(p*.txt)%", b"%get_file_filetime(d1.txt)%",
              b"%get_file_version(v.exe)% %get_file_release(v.exe)% %get_file_datetime(v.exe)%",
              b"%make_url_canonical(\"a b/c?d\")%", b"%get_file_filesize(%make_url_canonical(x)%)%"]


def random_line(rng):
    if rng.random() < 0.3:
        return rng.choice(DIRECTIVES)
    words = [rng.choice(WORDS) for _ in range(rng.randint(0, 9))]
    return b" ".join(words)


def random_text(rng, lines):
    out = []
    for _ in range(lines):
        out.append(random_line(rng))
        out.append(rng.choice([b"\r\n"] * 12 + [b"\n", b"\r", b"\n\r"]))
    if rng.random() < 0.05:
        out.insert(rng.randrange(len(out) + 1), b"\x00tail")
    return b"".join(out)


def random_defs(rng):
    names = [b"$a$", b"$B$", b"$ab$", b"a", b"$chain$", b"$self$", b"$A$"]
    lines = []
    for _ in range(rng.randint(0, 12)):
        name = rng.choice(names)
        value = b" ".join(rng.choice(WORDS + names) for _ in range(rng.randint(0, 4)))
        lines.append(name + b"=" + value if rng.random() < 0.9 else b"no equals " + value)
        if rng.random() < 0.1:
            lines.append(b"; comment line")
    return b"\r\n".join(lines) + b"\r\n"


def random_site(rng):
    files = {"page.tq": random_text(rng, rng.randint(1, 60)), "d1.txt": random_defs(rng),
             "d2.txt": random_defs(rng), "p1.txt": random_text(rng, rng.randint(0, 8)),
             "p2.txt": random_text(rng, rng.randint(0, 8)), os.path.join("sub", "p3.txt"): random_text(rng, 3),
             "v.exe": open(PE, "rb").read()}
    params = ["page"] + [rng.choice(["one", "Two words", "%x%", "$a$", "a<b", ""]) for _ in range(rng.randint(0, 3))]
    return files, params


BOM = b"\xef\xbb\xbf"


def with_byte_order_marks(rng, files):
    """The same site with a byte order mark opening some of its parts and definition files
    (the source keeps none): the pages that a mark in such a file changes."""
    names = [n for n in files if n.endswith(".txt")]
    for name in rng.sample(names, rng.randint(1, len(names))):
        files[name] = BOM + files[name]
    return files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tq", default=os.path.join(ROOT, "build", "rec", "tq"))
    ap.add_argument("--out")
    ap.add_argument("--bench-mb", type=float, default=5)
    ap.add_argument("--random", type=int, default=300)
    ap.add_argument("--compare", nargs=2)
    ap.add_argument("--options", default="", help="options before every run's parameters")
    ap.add_argument("--page-only", action="store_true", help="compare standard output alone")
    a = ap.parse_args()
    OPTIONS.extend(a.options.split())
    if a.compare:
        with open(a.compare[0]) as f:
            x = json.load(f)
        with open(a.compare[1]) as f:
            y = json.load(f)
        def kept(v):
            return v.split(" ")[0] if a.page_only and v is not None else v
        differ = sorted(k for k in x.keys() | y.keys() if kept(x.get(k)) != kept(y.get(k)))
        for k in differ:
            print("differs: %s" % k)
        print("%d outputs compared, %d differ" % (len(x.keys() | y.keys()), len(differ)))
        return 1 if differ else 0
    ensure_faketime()
    tq = os.path.abspath(a.tq)
    # faketime works through the dynamic loader: a statically linked tq reads the real clock.
    ldd = subprocess.run(["ldd", tq], capture_output=True, text=True)
    if ldd.returncode != 0:
        sys.exit("record_outputs: %s is not dynamically linked, so its clock cannot be frozen; "
                 "record a build configured with -DTQ_STATIC=OFF" % tq)
    work = os.path.join(ROOT, "build", "record-outputs-%d" % os.getpid())
    folder = os.path.join(work, "site")
    results = {}

    bench = os.path.join(work, "bench")
    os.makedirs(bench)
    subprocess.run([sys.executable, os.path.join(HERE, "gen_pages.py"), bench, str(a.bench_mb)], check=True)
    for name in sorted(os.listdir(bench)):
        if name.endswith(".tq"):
            results["bench %s" % name] = run(tq, bench, [name[:-3]])

    for name, gen, n, *made in pathological.ROWS:
        # A row that names its work is taken at its own sizes (its bytes may grow as the square),
        # and so is a fixed row (the parameter rows: 524,288 would pass ARG_MAX).
        for size in (n, 8 * n) if made or getattr(gen, "fixed", False) else (65536, 524288):
            files, params = gen(size)
            write_files(folder, {k: v for k, v in files.items() if v is not None})
            results["pathological %s @ %d" % (name, size)] = run(tq, folder, pathological.command(gen, params))

    for i in range(a.random):
        rng = random.Random(i)
        files, params = random_site(rng)
        write_files(folder, files)
        results["random %d" % i] = run(tq, folder, params)

    for i in range(a.random // 10):
        files, params = random_site(random.Random(i))
        write_files(folder, with_byte_order_marks(random.Random(-1 - i), files))
        results["random with byte order marks %d" % i] = run(tq, folder, params)

    shutil.rmtree(work, ignore_errors=True)
    with open(a.out, "w") as f:
        json.dump(results, f, indent=1, sort_keys=True)
    print("%d outputs recorded in %s" % (len(results), a.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
