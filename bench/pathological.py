#!/usr/bin/env python3
"""Pathological pages: adversarial inputs that must cost time in proportion to their size.

    bench/pathological.py [--tq PATH] [--only REGEX] [--scale F] [--record FILE] [--compare FILE] [--list]

Each row generates its page (and the definition files, parts and folders it needs) at a size N
and at 8N, runs the release build of tq on both with output to /dev/null, and prints the time
ratio and the peak memory. Linear is 8, quadratic 64: a row fails when the ratio passes 20 or
when the peak resident memory passes 4 x max(bytes read, bytes written) + 20 MB (the bytes of the
parameters count as read). A row whose work is not linear in its bytes names the replacements it
makes: its ratio may reach 2.5 x W(8N) / W(N), W = bytes read + replacements made + bytes written.
N grows until its run takes at least ten times tq's start-up, except in a row that names its work
or whose generator is marked fixed (its N and 8N are the sizes it is meant for); --scale F (at
most 1) starts every other row at F times its N, for a machine of few cores (CI). The self-inserting part is a row of its own
with a fixed size (the insertion cap ends it): it must end within seconds. The engine's bounded
layers are rows of their own: each page at a bound less one and plus one, whose times must stay
within 1.5x of each other.

--record writes the SHA-256 of every output (rows at both sizes) to FILE; --compare checks
them against such a file, so that a change of speed can be shown to change no byte.
--outputs FILE skips the timing and writes the size and SHA-256 of every row's output at fixed
sizes (--sizes): two builds' files compare equal when their outputs are the same bytes.
The pages are generated in build/pathological-PID/ and removed row by row.
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
MB = 1 << 20


def lines(*items):
    return b"".join(i + b"\r\n" for i in items)


def rep(unit, n):
    """unit repeated until about n bytes."""
    return unit * max(1, n // len(unit))


# Each generator takes a size in bytes and returns (files, params): files maps a name in the
# run's folder to its bytes (None: a folder), params follow the page name.
def page(body, **files):
    out = {"page.tq": body}
    out.update({k.replace("__", "."): v for k, v in files.items()})
    return out, []


def with_params(gen, *params):
    def g(n):
        files, _ = gen(n)
        return files, list(params)
    return g


def with_options(gen, *options):
    """gen's pages, run with options before the page's name."""
    def g(n):
        return gen(n)
    g.options = list(options)
    return g


def command(gen, params):
    """What follows tq on the command line of a row's run."""
    return getattr(gen, "options", []) + ["page"] + params


def defs_page(defs, body):
    return page(b"%include_usr% defs.txt\r\n" + body, defs__txt=defs)


def many_files(count, stem=b"f", ext=b".txt"):
    return {(stem + b"%06d" % i + ext).decode(): b"x" * (i % 7) for i in range(count)}


def prefix_defs(longest_first, one_run=False):
    names = [b"a" * k for k in range(1, 65)]
    if longest_first:
        names.reverse()
    defs = b"".join(n + b"=b\r\n" for n in names)
    if one_run:
        return lambda n: defs_page(defs, b"a" * n + b"\r\n")
    return lambda n: defs_page(defs, rep(b"a" * 1000 + b"\r\n", n))


def long_name(n):
    m = max(16, n // 64)
    return defs_page(b"x" * m + b"=y\r\n", rep(b"x" * (16 * m) + b"\r\n", n))


def nested_names(n):
    # $a$, $ab$, $abc$, ...: names that hold the earlier ones; the file grows as the square.
    count = max(8, int((2 * n) ** 0.5))
    letters = bytes(97 + (i * 7) % 26 for i in range(count))
    defs = b"".join(b"$" + letters[:k] + b"$=v\r\n" for k in range(1, count + 1))
    body = b"".join(b"$" + letters[:k] + b"$\r\n" for k in range(1, count + 1, 3))
    return defs_page(defs, body)


def million_defs(n):
    count = max(1, n // 16)
    defs = b"".join(b"$n%08d$=v%d\r\n" % (i, i) for i in range(count))
    body = b"".join(b"x $n%08d$ y\r\n" % i for i in range(0, count, 97))
    return defs_page(defs, body)


def chain_defs(n):
    # 16 names each holding the next: a page five times its size, far from the page limit at
    # every N (and no entity sign, which would grow it again).
    defs = b"".join(b"$c%d$=[$c%d$]\r\n" % (i, i + 1) for i in range(16))
    return defs_page(defs, rep(b"$c0$ \r\n", n))


def prefix_lines(n):
    # 1,000 lines of n a's under a, aa, ... 64 a's: every key ends at every byte of a line.
    defs = b"".join(b"a" * k + b"=b\r\n" for k in range(1, 65))
    return defs_page(defs, (b"a" * n + b"\r\n") * 1000)


def dash_rules(n):
    # HTML comment rules of n dashes under -, --, ... 16 dashes.
    defs = b"".join(b"-" * k + b"=~\r\n" for k in range(1, 17))
    return defs_page(defs, (b"<!--" + b"-" * n + b"-->\r\n") * 1000)


def chain_count(n):
    return max(16, n // 16)


def chain_distinct(n):
    # A chain of as many names as there are lines, each line a unit of its own: every line takes
    # every step, the work grows as the square.
    count = chain_count(n)
    defs = b"".join(b"$c%d$=$c%d$\r\n" % (i, i + 1) for i in range(count))
    return defs_page(defs, b"".join(b"$c0$%d\r\n" % i for i in range(count)))


def chain64_distinct(n):
    defs = b"".join(b"$c%d$=$c%d$\r\n" % (i, i + 1) for i in range(64))
    return defs_page(defs, b"".join(b"$c0$%d\r\n" % i for i in range(max(1, n // 10))))


def breaks_many_steps(n):
    # n/20 definitions over n lines, each line naming one and a parameter that holds a line break.
    count = max(20, n // 24)
    names = max(1, count // 20)
    defs = b"".join(b"$d%d$=v%d\r\n" % (i, i) for i in range(names))
    body = b"".join(b"x $d%d$ $this_param_1$ y\r\n" % (i % names) for i in range(count))
    return defs_page(defs, body)


def cover_spelling(i, last):
    # 20 letters, each "\xc3\xa4" or "\xc5\xa4" by a bit of i: alike by the fold cover of a
    # UTF-8 page, unequal ignoring case.
    return b"$" + b"".join(b"\xc5\xa4" if (i >> b) & 1 else b"\xc3\xa4" for b in range(19)) + last + b"$"


def cover_names(n):
    # n names that the fold cover takes for one, over n distinct lines spelled alike that none
    # of them matches: each occurrence must find its step without trying the others.
    count = max(16, min(n // 90, 1 << 19))
    defs = b"".join(cover_spelling(i, b"\xc3\xa4") + b"=v\r\n" for i in range(count))
    body = b"".join(b"x " + cover_spelling(i, b"\xc5\xa4") + b" y\r\n" for i in range(count))
    return page(b"\xef\xbb\xbf%include_usr% defs.txt\r\n" + body, defs__txt=defs)


def long_search_chain(n, search=None, count=None, line=None):
    # A search never found (its bytes those of the line) defined after a chain over one long
    # line: each step's change is rescanned as far as its edges reach into the search.
    count = count or max(16, n // 25)
    search = search or 3 * count
    line = line or 3 * count
    defs = b"".join(b"$d%d$=$d%d$\r\n" % (i, i + 1) for i in range(count))
    defs += b"$" + b"x" * search + b"z$=never\r\n"
    return defs_page(defs, b"x" * line + b"$d0$" + b"x" * line + b"\r\n")


def fan_out(n):
    # Every part inserts the next one eight times: each level multiplies the page by 8.
    levels = max(1, round(__import__("math").log(max(n, 64) / 64, 8)))
    files = {"page.tq": b"%insert_file% p0.txt\r\n"}
    for k in range(levels):
        files["p%d.txt" % k] = b"".join(b"line %d\r\n%%insert_file%% p%d.txt\r\n" % (k, k + 1) for _ in range(8))
    files["p%d.txt" % levels] = b"leaf <b> \xe4\r\n"
    return files, []


def wildcard_calls(n):
    files = many_files(1000)
    files["page.tq"] = rep(b"%get_file_filesize(f*1.txt)% %get_file_filedate(f0000*.txt)%\r\n", n)
    return files, []


def wildcard_folder(n):
    files = many_files(max(16, n // 64))
    files["page.tq"] = rep(b"%get_file_filesize(f*7.txt)% %get_file_filetime(f*3.txt)%\r\n", 6400)
    return files, []


def ident_huge(n):
    return page(b"%ident% 100000\r\n" + rep(b"x\r\n", n // 30000 * 3))


def self_insert(_):
    return page(b"%insert_file% part.txt\r\n",
                part__txt=b"%insert_file% part.txt\r\nsome text\r\n%insert_file% part.txt\r\n")


PE = os.path.join(ROOT, "tests", "data", "pe", "de_three_keys_x64.exe")


def many_params(named):
    """N one-byte parameters (N counts parameters here, and does not grow: 8N is the most the
    command line takes): a page naming none of them, or one naming each of them once."""
    def g(n):
        body = b"".join(b"$this_param_%d$" % i for i in range(1, n + 1)) if named else b"x"
        return {"page.tq": body + b"\r\n"}, [chr(97 + i % 26) for i in range(n)]
    g.fixed = True
    return g


def strict_words(n):
    # --strict on a page of prose and a name for every 2 KB of it, none delimited: each name
    # is met in a longer word once, the prose opens matches of them all the time.
    names = [b"sit%06d" % i for i in range(max(16, n // 2048))]
    defs = b"".join(name + b"=v\r\n" for name in names)
    body = rep(b"lorem ipsum dolor sit amet, consectetur adipiscing elit\r\n", n)
    return defs_page(defs, body + b"".join(b"x" + name + b" \r\n" for name in names))


def pe_calls(n):
    files = {"v.exe": open(PE, "rb").read()}
    files["page.tq"] = rep(b"%get_file_version(v.exe)% %get_file_release(v.exe)% %get_file_datetime(v.exe)%\r\n", n)
    return files, []


# name, generator, starting N in bytes, and for rows whose work is not linear in their bytes the
# replacements they make at N. The groups follow the passes.
ROWS = [
    # Lines holding "%" that the writer has to look at.
    ("css width: 100%;", lambda n: page(rep(b"width: 100%;\r\n", n)), 2 * MB),
    ("%ident% 0", lambda n: page(rep(b"%ident% 0\r\n", n)), 2 * MB),
    ("%popident% / %pushident%", lambda n: page(rep(b"%pushident%\r\n%popident%\r\n", n)), 2 * MB),
    ("%ident% +1 / -1", lambda n: page(rep(b"%ident% +1\r\nx\r\n%ident% -1\r\n", n)), 2 * MB),
    ("huge indentation level", ident_huge, 4 * MB),
    ("unknown %zzz% directive", lambda n: page(rep(b"a %zzz% t.txt\r\n", n)), 2 * MB),
    ("lone %", lambda n: page(rep(b"%\r\n", n)), 1 * MB),
    ("partial directive names", lambda n: page(rep(b"%insert_fil t.txt\r\n%include_us x\r\n%ident\r\n", n)), 2 * MB),
    ("unclosed function call", lambda n: page(rep(b"%get_file_filesize(t.txt\r\n", n), t__txt=b"abc"), 2 * MB),
    ("one line of %", lambda n: page(b"%" * n + b"\r\n"), 4 * MB),
    # Script tags, in the page, a definition file and an inserted file.
    ("<script> </script> lines", lambda n: page(rep(b"<script>\r\n; kept\r\n</script>\r\n", n)), 2 * MB),
    ("x script y", lambda n: page(rep(b"x script y\r\n", n)), 2 * MB),
    ("%insert_script_ref%", lambda n: page(rep(b"%insert_script_ref% a.js\r\n%insert_style_ref% a.css\r\n", n)), 2 * MB),
    ("script lines in defs", lambda n: defs_page(rep(b"x script y\r\n$a$=b\r\n", n), b"$a$\r\n"), 2 * MB),
    ("script lines in a part", lambda n: page(b"%insert_file% part.txt\r\n", part__txt=rep(b"x SCRIPT y\r\n", n)), 2 * MB),
    ("nested script tags", lambda n: page(rep(b"<script>\r\n", n // 2) + rep(b"; c\r\n</script>\r\n", n // 2)), 2 * MB),
    # Comments and blank lines.
    ("comment lines", lambda n: page(rep(b"; c\r\n// c\r\nrem c\r\n  ; c\r\nkept\r\n", n)), 4 * MB),
    ("empty lines", lambda n: page(b"\r\n" * (n // 2) + b"x\r\n"), 4 * MB),
    ("blank lines", lambda n: page(rep(b" \t \r\nx\r\n\r\n\r\n", n)), 4 * MB),
    ("lone CR and LF", lambda n: page(rep(b"a\rb\n\n\rc\r", n)), 4 * MB),
    ("one long line", lambda n: page(b"abc def " * (n // 8)), 8 * MB),
    # Entity rows.
    ("entity letters", lambda n: page(rep(b"\xe4 \xf6 \xfc \xc4 \xd6 \xdc \xdf a < b > c & d\r\n", n)), 4 * MB),
    ("long entity runs", lambda n: page(rep(b"x " + b"< " * 40 + b"x\r\n", n)), 4 * MB),
    ("one entity run", lambda n: page(b" <" * (n // 2) + b"\r\n"), 4 * MB),
    ("entity signs unspaced", lambda n: page(rep(b"<<>>&&<=>=\xe4\xe4\r\n", n)), 4 * MB),
    # Definitions.
    ("defs a, aa, ... a x 64", prefix_defs(False), 256 * 1024),
    ("defs a x 64, ..., a", prefix_defs(True), 256 * 1024),
    ("defs a, aa, ...: one run", prefix_defs(False, True), 64 * 1024),
    ("one long name, its run", long_name, 1 * MB),
    ("nested names $a$ $ab$ ...", nested_names, 2 * MB),
    ("a million definitions", million_defs, 4 * MB),
    ("chained definitions", chain_defs, 1 * MB),
    ("long lines, prefix names", prefix_lines, 1024, lambda n: 1000 * n),
    ("comment rules, dash names", dash_rules, 1024, lambda n: 1000 * (n + 4)),
    ("a chain per distinct line", chain_distinct, 16 * 1024, lambda n: chain_count(n) ** 2),
    ("a chain of 64, distinct lines", chain64_distinct, 1 * MB, lambda n: 64 * max(1, n // 10)),
    ("a chain on a one-line page", lambda n: defs_page(
        b"".join(b"$d%d$=<$d%d$>\r\n" % (i, i + 1) for i in range(max(1, n // 16))), b"[$d0$]\r\n"), 1 * MB),
    ("self-holding value", lambda n: defs_page(b"$self$=[$self$]\r\n", rep(b"$self$ \r\n", n)), 2 * MB),
    ("overlapping names", lambda n: defs_page(b"ab=1\r\nbc=2\r\ncd=3\r\nda=4\r\n", rep(b"abcdabcdcdab\r\n", n)), 2 * MB),
    ("other case of a name", lambda n: defs_page(b"$abc$=x\r\n", rep(b"$ABD$ $ABC$ $Abc$\r\n", n)), 2 * MB),
    ("param with LF, defs", with_params(lambda n: defs_page(b"$a$=b\r\n$abc$=x\r\n", rep(b"$ABD$ $this_param_1$ $ABC\r\n", n)), "p\nq"), 1 * MB),
    ("param with LF, other case", with_params(lambda n: defs_page(b"$abc$=x\r\n", rep(b"$ABC$ $ABD$\r\n", n)), "p\nq"), 1 * MB),
    ("breaks, many steps", with_params(breaks_many_steps, "p\nq"), 256 * 1024),
    ("names alike by the fold cover", cover_names, 256 * 1024),
    ("long search never found, a chain", long_search_chain, 64 * 1024),
    ("many include lines", lambda n: page(rep(b"%include_usr% d.txt\r\nx $k$\r\n", n), d__txt=b"$k$=v\r\n"), 1 * MB),
    ("missing include lines", lambda n: page(rep(b"%include_usr% none.txt\r\n", n)), 1 * MB),
    # Insertion.
    ("insertion fan-out", fan_out, 512 * 1024),
    ("many small insertions", lambda n: page(rep(b"%insert_file% p.txt\r\n%insert_file_aspre% p.txt\r\n", n), p__txt=b"a <b> & c\r\n; c\r\n"), 1 * MB),
    ("missing insertions", lambda n: page(rep(b"%insert_file% none.txt\r\n", n)), 1 * MB),
    ("one large part", lambda n: page(b"%insert_file% p.txt\r\n%insert_file_aspre% p.txt\r\n", p__txt=rep(b"<a> & b ; c\r\n", n // 2)), 4 * MB),
    # Built-ins, parameters and the inline functions.
    ("built-ins", lambda n: page(rep(b"$this_generator$ $this_datetime$ $this_exp_datetime$ $this_filename$ $THIS_GENERATOR_FLAGS$\r\n", n)), 2 * MB),
    ("100k params, none named", many_params(False), 12500),
    ("100k params, all named", many_params(True), 12500),
    ("parameters", with_params(lambda n: page(rep(b"$this_param_1$ $this_param_2$ $this_param_9$\r\n", n)), "one", "two"), 2 * MB),
    ("file size, date, time", lambda n: page(rep(b"%get_file_filesize(t.txt)% %get_file_filedate(t.txt)% %get_file_filetime(t.txt)%\r\n", n), t__txt=b"abc"), 1 * MB),
    ("version strings", pe_calls, 1 * MB),
    ("url canonical results", lambda n: page(rep(b"%make_url_canonical(\"a\")% %make_url_canonical(a b)%\r\n", n)), 2 * MB),
    ("one long url argument", lambda n: page(b"%make_url_canonical(" + b"a <b>&" * (n // 6) + b")%\r\n"), 2 * MB),
    ("many calls on one line", lambda n: page(b"%get_file_filesize(t.txt)% " * (n // 27) + b"\r\n", t__txt=b"abc"), 1 * MB),
    ("unclosed calls on one line", lambda n: page(b"%get_file_filesize(" * (n // 19) + b"\r\n"), 1 * MB),
    ("wildcard calls", wildcard_calls, 256 * 1024),
    ("wildcard over many files", wildcard_folder, 512 * 1024),
    # UTF-8 pages (a byte order mark, or a declaration): their letters, and names with letters.
    ("UTF-8 letters", lambda n: page(b"\xef\xbb\xbf" + rep("ä ö ü Ä Ö Ü ß 中 İ a < b\r\n".encode(), n)), 4 * MB),
    ("UTF-8 page, no letter", lambda n: page(b"\xef\xbb\xbf" + rep("中文 ページ a < b\r\n".encode(), n)), 4 * MB),
    ("UTF-8 names with letters", lambda n: defs_page(
        b"".join(("$größe%d$=v%d\r\n" % (i, i)).encode() for i in range(8)),
        b'<meta charset="utf-8">\r\n' + rep("x $GRÖßE1$ $Größe7$ ÿ 中 y\r\n".encode(), n)), 2 * MB),
    ("UTF-8 names, a million", lambda n: page(
        b"\xef\xbb\xbf%include_usr% defs.txt\r\n" + b"".join(("x $Ä%08d$ y\r\n" % i).encode() for i in range(0, max(1, n // 16), 97)),
        defs__txt=b"".join(("$ä%08d$=v\r\n" % i).encode() for i in range(max(1, n // 16)))), 256 * 1024),
    ("UTF-8 names ending in C3", lambda n: page(
        b"\xef\xbb\xbf%include_usr% defs.txt\r\n" + b"".join(
            b"x n%08d\xc3 y\r\n" % i for i in range(0, max(1, n // 16), 97)),
        defs__txt=b"".join(b"n%08d\xc3=v\r\n" % i for i in range(max(1, n // 16)))), 256 * 1024),
    # The checks of --strict.
    ("--strict, undelimited names", with_options(strict_words, "--strict"), 2 * MB),
]


# Rows whose limits are known not to be met yet: reported as "open", not failed, so that the
# suite guards every other row in CI meanwhile. Each is named with what is still missing.
OPEN = {}


# The engine's bounded layers, each at its bound less one and plus one: a layer may stop
# helping past its bound, but the two runs' times stay within 1.5x of each other. Each entry:
# name, generator of the page for a value, the bound. The sizes are fixed (--scale leaves them).
def chain_over_lines(steps):
    defs = b"".join(b"$a%d$=$a%d$\r\n" % (i, i + 1) for i in range(steps))
    return defs_page(defs, b"x $a0$ y\r\n" * 1000)


def unit_of(size, copies):
    name = b"$" + b"n" * (size - 2) + b"$"
    return defs_page(name + b"=v\r\n", (b"x " + name + b" y\r\n") * copies)


def units_repeated(count, value=b"v"):
    # count distinct names, each on eight lines in a row (so that look-ups keep finding them).
    defs = b"".join(b"$n%d$=%s\r\n" % (i, value) for i in range(count))
    return defs_page(defs, b"".join(b"x $n%d$ y\r\n" % i * 8 for i in range(count)))


def result_of(size):
    return defs_page(b"$r$=" + b"v" * size + b"\r\n", b"x $r$ y\r\n" * 5000)


def entity_page(size):
    unit = b"a < b & \xe4 c\r\n"
    body = rep(unit, size)
    return page(body + b"x" * (size - len(body)))


BOUNDS = [
    ("kept bookings: 2^18", chain_over_lines, 1 << 18),
    # Units of half the text: the room of kept units (here 4 MB).
    ("kept unit bytes: 4 MB", lambda n: unit_of(n, 2), 1 << 22),
    ("kept units: 32,768", units_repeated, 32768),
    # 4 MB of kept results of 1,000 bytes and their 7-byte units: 4,194 of them fit.
    ("kept units of 4,096 bytes", lambda n: unit_of(n, 4000), 4096),
    ("kept results of 4,096 bytes", result_of, 4097),
    ("reach pairs: searches past 16 bytes", lambda n: long_search_chain(0, n, 20000, 50000), 17),
    ("entity pieces: 1 MB", entity_page, 1 << 20),
]


def write_files(folder, files):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    total = 0
    for name, data in files.items():
        path = os.path.join(folder, name)
        if data is None:
            os.makedirs(path, exist_ok=True)
            continue
        with open(path, "wb") as f:
            f.write(data)
        total += len(data)
    # Freshly written pages are still being written back: a run timed meanwhile shares the
    # kernel with that (seconds for the 512 MB line), so the files are settled first.
    if total > 64 * MB:
        os.sync()
    return total


def param_bytes(params):
    """The parameters count as input, by their bytes."""
    return sum(len(p.encode()) for p in params)


def ensure_time():
    if not os.path.exists("/usr/bin/time"):
        subprocess.run(["apt-get", "install", "-y", "-qq", "time"], check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def run(tq, folder, args, timeout):
    """(seconds, peak KB); seconds is None when the run was stopped at the timeout.

    The peak comes from /usr/bin/time: a child of this process would start its count from the
    resident size of the generator (Linux keeps the high-water mark across exec)."""
    report = os.path.join(os.path.dirname(folder), "time.out")
    start = time.perf_counter()
    p = subprocess.Popen(["/usr/bin/time", "-q", "-f", "%M", "-o", report, tq] + args, cwd=folder,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    # A blocking wait, so that the time is not rounded to a polling step; a timer stops it.
    stopped = []
    timer = threading.Timer(timeout, lambda: (stopped.append(1), os.killpg(p.pid, 9)))
    timer.start()
    p.wait()
    seconds = time.perf_counter() - start
    timer.cancel()
    if stopped:
        return None, 0
    with open(report) as f:
        return seconds, int(f.read().split()[-1])


def output_digest(tq, folder, args):
    p = subprocess.Popen([tq] + args, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    h, size = hashlib.sha256(), 0
    while True:
        block = p.stdout.read(MB)
        if not block:
            break
        h.update(block)
        size += len(block)
    p.wait()
    return size, h.hexdigest()


def best_time(tq, folder, args, runs, timeout):
    times, peak = [], 0
    for _ in range(runs):
        t, kb = run(tq, folder, args, timeout)
        peak = max(peak, kb)
        if t is None and not times and runs > 1:
            # Once more: the first run may have paid for the page cache of a fresh file.
            t, kb = run(tq, folder, args, timeout)
            peak = max(peak, kb)
        if t is None:
            return None, peak
        times.append(t)
        if sum(times) > 3:
            break
    return min(times), peak


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tq", default=os.path.join(ROOT, "build", "release", "tq"))
    ap.add_argument("--only", help="rows whose name matches this regular expression")
    ap.add_argument("--record", help="write the outputs' SHA-256 to this file")
    ap.add_argument("--compare", help="check the outputs' SHA-256 against this file")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--cap", type=float, default=120, help="stop a run after this many seconds")
    ap.add_argument("--outputs", help="no timing: write the outputs' SHA-256 at the --sizes to this file")
    ap.add_argument("--sizes", default="65536,524288", help="sizes in bytes for --outputs")
    ap.add_argument("--scale", type=float, default=1.0, help="start every row at this fraction of its N")
    a = ap.parse_args()
    if not 0 < a.scale <= 1:
        ap.error("--scale must be above 0 and at most 1")
    if a.list:
        for name, *_ in ROWS:
            print(name)
        return 0
    tq = os.path.abspath(a.tq)
    ensure_time()
    work = os.path.join(ROOT, "build", "pathological-%d" % os.getpid())
    folder = os.path.join(work, "row")
    rows = [r for r in ROWS if not a.only or re.search(a.only, r[0])]
    selfrow = not a.only or re.search(a.only, "self-inserting part")
    if a.outputs:
        # The same pages for every build, so that two builds' files can be compared.
        digests = {}
        for name, gen, n, *made in rows:
            # A row that names its work or is marked fixed is taken at its own sizes.
            fixed = made or getattr(gen, "fixed", False)
            for size in (n, 8 * n) if fixed else (int(x) for x in a.sizes.split(",")):
                files, params = gen(size)
                write_files(folder, files)
                written, sha = output_digest(tq, folder, command(gen, params))
                digests["%s @ %d" % (name, size)] = "%d %s" % (written, sha)
        shutil.rmtree(work, ignore_errors=True)
        with open(a.outputs, "w") as f:
            json.dump(digests, f, indent=1, sort_keys=True)
        print("%d outputs written to %s" % (len(digests), a.outputs))
        return 0

    write_files(folder, page(b"x\r\n")[0])
    startup = min(run(tq, folder, ["page"], 10)[0] for _ in range(20))
    floor = max(10 * startup, 0.02)
    print("tq start-up %.1f ms; N grows until its run takes %.0f ms; %d cores" % (startup * 1e3, floor * 1e3, len(os.sched_getaffinity(0))))
    print("%-28s %9s %9s %9s %7s %9s %9s  %s" % ("row", "N bytes", "N s", "8N s", "ratio", "peak MB", "limit MB", ""))
    digests, failed = {}, []

    def bound_kb(read, written):
        return (4 * max(read, written) + 20 * MB) / 1024

    def digest(name, size_label, args):
        written, sha = output_digest(tq, folder, args)
        digests["%s @ %s" % (name, size_label)] = sha
        return written

    for name, gen, n, *made in rows:
        sys.stdout.flush()
        if not made and not getattr(gen, "fixed", False):
            n = max(4096, int(n * a.scale))  # rows that keep their N keep it here too
        while True:
            files, params = gen(n)
            read1 = write_files(folder, files) + param_bytes(params)
            t1, kb1 = best_time(tq, folder, command(gen, params), 3, a.cap)
            written1 = digest(name, "N", command(gen, params)) if t1 is not None else 0
            # N stops growing before 8N would write near the page limit of 1 GiB.
            # A row that names its work is measured at the N it gives: its cliff may lie past 2N.
            if t1 is None or t1 >= floor or made or n >= 512 * MB or 16 * written1 > 1024 * MB:
                break
            if getattr(gen, "fixed", False):
                break
            n *= 2
        ok1 = kb1 <= bound_kb(read1, written1)
        files, params = gen(8 * n)
        read8 = write_files(folder, files) + param_bytes(params)
        del files
        # The ratio a row may reach: 20, or 2.5 x W(8N) / W(N) for a row that names its work.
        allowed = 20
        if made:
            allowed = 2.5 * (read8 + made[0](8 * n) + 8 * written1) / (read1 + made[0](n) + written1)
        limit = min(max(1.25 * allowed * (t1 or 1), 2.0), a.cap)
        t8, kb8 = best_time(tq, folder, command(gen, params), 2, limit) if t1 is not None else (None, 0)
        written8 = digest(name, "8N", command(gen, params)) if t8 is not None else 0
        ok8 = kb8 <= bound_kb(read8, written8)
        ratio = t8 / t1 if t8 is not None else None
        if t1 is not None and (ratio is None or ratio > allowed) and ok1 and ok8:
            # A busy moment of the machine can slow one size: both sizes once more, the better
            # ratio counts (a cliff stays a cliff).
            files, params = gen(n)
            write_files(folder, files)
            r1, _ = best_time(tq, folder, command(gen, params), 3, a.cap)
            files, params = gen(8 * n)
            write_files(folder, files)
            del files
            r8, _ = best_time(tq, folder, command(gen, params), 2, limit) if r1 is not None else (None, 0)
            if r1 is not None and r8 is not None and (ratio is None or r8 / r1 < ratio):
                t1, t8, ratio = r1, r8, r8 / r1
        if made and written8:
            allowed = 2.5 * (read8 + made[0](8 * n) + written8) / (read1 + made[0](n) + written1)
        ok = ratio is not None and ratio <= allowed and ok1 and ok8
        verdict = "ok" if ok else "open: " + OPEN[name] if name in OPEN else "FAIL"
        if made:
            verdict += " (W allows %.1f)" % allowed
        print("%-28s %9d %9s %9s %7s %9.1f %9.1f  %s" % (
            name, read1, "%.3f" % t1 if t1 is not None else "> %.0f" % a.cap,
            "%.3f" % t8 if t8 is not None else "> %.0f" % limit,
            "%.1f" % ratio if ratio is not None else "> %.0f" % (limit / t1 if t1 else 0),
            max(kb1, kb8) / 1024, bound_kb(read8, written8) / 1024, verdict))
        if not ok and name not in OPEN:
            failed.append(name)
    for name, gen, bound in BOUNDS if not a.only else [b for b in BOUNDS if re.search(a.only, b[0])]:
        sys.stdout.flush()
        times = {}
        # Alternated, the best of each: a busy moment slows one run, not one side.
        for _ in range(3):
            for value in (bound - 1, bound + 1):
                files, params = gen(value)
                write_files(folder, files)
                t, _ = best_time(tq, folder, command(gen, params), 2, a.cap)
                times[value] = min(times.get(value, t), t) if t is not None else None
        lo, hi = times[bound - 1], times[bound + 1]
        ok = lo is not None and hi is not None and max(lo, hi) <= 1.5 * min(lo, hi)
        print("%-28s %9d %9s %9s %7s %9s %9s  %s" % (
            name[:28], bound, "%.3f" % lo if lo is not None else "-", "%.3f" % hi if hi is not None else "-",
            "%.2f" % (hi / lo) if lo and hi else "-", "", "", "ok (bound-1, bound+1)" if ok else "FAIL (bound-1, bound+1)"))
        if not ok:
            failed.append(name)
    if selfrow:
        files, params = self_insert(0)
        read = write_files(folder, files)
        t, kb = run(tq, folder, ["page"] + params, 60)
        written = digest("self-inserting part", "cap", ["page"] + params) if t is not None else 0
        ok = t is not None and t <= 20 and kb <= bound_kb(read, written)
        print("%-28s %9d %9s %9s %7s %9.1f %9.1f  %s" % (
            "self-inserting part", read, "-", "%.3f" % t if t is not None else "> 60", "-",
            kb / 1024, bound_kb(read, written) / 1024, "ok" if ok else "FAIL"))
        if not ok:
            failed.append("self-inserting part")
    shutil.rmtree(work, ignore_errors=True)

    if a.record:
        with open(a.record, "w") as f:
            json.dump(digests, f, indent=1, sort_keys=True)
    if a.compare:
        with open(a.compare) as f:
            before = json.load(f)
        changed = [k for k in digests if k in before and before[k] != digests[k]]
        for k in changed:
            print("output changed: %s" % k)
        failed += changed
    print()
    print("%d rows failed%s" % (len(failed), (": " + ", ".join(failed)) if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
