#!/usr/bin/env python3
"""Benchmark suite: generates the pages, runs tq, its peers and cat side by side, prints a table
of times, ratios and peak memory, and checks the targets.

    bench/run.py [--tq PATH] [--mb 50] [--small-mb 5] [--quick]

Every program writes to /dev/null (warm page cache). The start case's times are hyperfine means;
every other case runs its programs in turn, round after round, and takes each one's median, so
that a busy moment of the machine slows every program of the case alike. Memory is the peak
resident size from /usr/bin/time. The generated pages are kept in build/bench-pages/.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import statistics
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def ensure_tools():
    missing = [p for p, exe in (("m4", "m4"), ("hyperfine", "hyperfine"), ("time", "/usr/bin/time"),
                                ("strace", "strace"))
               if shutil.which(exe) is None]
    if missing:
        subprocess.run(["apt-get", "install", "-y", "-qq"] + missing, check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def pages(mb):
    folder = os.path.join(ROOT, "build", "bench-pages", "%gmb" % mb)
    stamp = os.path.join(folder, ".done")
    if not os.path.exists(stamp) or not os.path.exists(os.path.join(folder, "utf8.tq")):
        os.makedirs(folder, exist_ok=True)
        subprocess.run([sys.executable, os.path.join(HERE, "gen_pages.py"), folder, str(mb)], check=True)
        for stem in ("defs1000", "defs100"):
            subprocess.run([sys.executable, os.path.join(HERE, "peers.py"), "inputs", folder, stem], check=True)
        subprocess.run([sys.executable, os.path.join(HERE, "peers.py"), "insert-inputs", folder, "10000"],
                       check=True)
        open(stamp, "w").close()
    return folder


def hyperfine(folder, commands, runs, stat="mean"):
    """Mean (or stat of hyperfine's) seconds of each command (a list of argv lists), run in folder."""
    out = tempfile.mktemp(suffix=".json")
    args = ["hyperfine", "-N", "--style", "none", "--output", "null", "--runs", str(runs),
            "--warmup", "1" if runs > 1 else "0", "--export-json", out]
    args += [" ".join(c) for c in commands]
    subprocess.run(args, cwd=folder, check=True, stdout=subprocess.DEVNULL)
    with open(out) as f:
        data = json.load(f)
    os.unlink(out)
    return [r[stat] for r in data["results"]]


def alternated(folder, commands, runs):
    """Median seconds of each command (a list of argv lists), run in turn in folder, after one
    round that is not counted."""
    times = [[] for _ in commands]
    for r in range(runs + 1):
        for i, c in enumerate(commands):
            start = time.perf_counter()
            subprocess.run(c, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            if r > 0:
                times[i].append(time.perf_counter() - start)
    return [statistics.median(t) for t in times]


def peak_kb(folder, command):
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=folder,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
    return int(r.stderr.strip().splitlines()[-1])


def start_calls(folder, command):
    """The threads a run starts and the anonymous blocks of 1 MB or more it maps (strace)."""
    log = tempfile.mktemp(suffix=".strace")
    subprocess.run(["strace", "-f", "-qq", "-o", log, "-e", "trace=clone,clone3,mmap"] + command,
                   cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(log) as f:
        calls = f.read().splitlines()
    os.unlink(log)
    threads = sum(1 for c in calls if " clone(" in c or " clone3(" in c or c.startswith(("clone", "clone3")))
    blocks = 0
    for c in calls:
        if "mmap(" in c and "MAP_ANONYMOUS" in c:
            size = int(c.split("mmap(", 1)[1].split(",")[1])
            blocks += size >= 1 << 20
    return threads, blocks


def written_size(folder, command):
    r = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return len(r.stdout)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tq", default=os.path.join(ROOT, "build", "release", "tq"))
    ap.add_argument("--mb", type=float, default=50)
    ap.add_argument("--small-mb", type=float, default=5)
    ap.add_argument("--quick", action="store_true", help="tq and cat only, no peers")
    ap.add_argument("--runs", type=int, default=5)  # the start case takes at least 300
    a = ap.parse_args()
    ensure_tools()
    tq = os.path.abspath(a.tq)
    big, small = pages(a.mb), pages(a.small_mb)
    py, pl = [sys.executable, os.path.join(HERE, "peers.py"), "python", "."], ["perl", os.path.join(HERE, "peer_onepass.pl"), "."]
    rows, checks = [], []

    def measure(label, folder, cmds, runs=a.runs, medians=True):
        commands = [c for _, c in cmds]
        times = alternated(folder, commands, runs) if medians else hyperfine(folder, commands, runs)
        result = {}
        for (name, cmd), t in zip(cmds, times):
            result[name] = t
            extra = ""
            if name == "tq":
                kb = peak_kb(folder, cmd)
                src = os.path.getsize(os.path.join(folder, cmd[1] + ".tq"))
                out = written_size(folder, cmd)
                limit = 3 * max(src, out) / 1024 + 16 * 1024
                extra = "peak %d MB (limit %d MB)" % (kb / 1024, limit / 1024)
                checks.append(("%s: peak memory within 3x page + 16 MB" % label, kb <= limit))
            rows.append((label, name, t, extra))
        return result

    # Fast start: on the bundled example page a run is mostly process start, as in a site of
    # thousands of small pages (no thread is started and no large block reserved for it).
    site = os.path.join(ROOT, "examples", "site")
    r = measure("start: example page", site,
                [("tq", [tq, "index"]), ("cat", ["cat", "index.tq"]), ("m4", ["m4", "index.tq"])],
                runs=max(300, a.runs), medians=False)
    checks.append(("start: tq within 1.3x cat (%.2fx)" % (r["tq"] / r["cat"]), r["tq"] <= 1.3 * r["cat"]))
    checks.append(("start: tq faster than m4 (%.2fx)" % (r["m4"] / r["tq"]), r["tq"] < r["m4"]))
    threads, blocks = start_calls(site, [tq, "index"])
    checks.append(("start: no thread started (%d)" % threads, threads == 0))
    checks.append(("start: no block of 1 MB or more reserved (%d)" % blocks, blocks == 0))
    tq_kb, cat_kb = peak_kb(site, [tq, "index"]), peak_kb(site, ["cat", "index.tq"])
    checks.append(("start: peak memory within 2x cat's (%d KB, cat %d KB)" % (tq_kb, cat_kb),
                   tq_kb <= 2 * cat_kb))

    r = measure("plain %g MB" % a.mb, big, [("tq", [tq, "plain"]), ("cat", ["cat", "plain.tq"])])
    checks.append(("plain: tq within 20x cat (%.1fx)" % (r["tq"] / r["cat"]), r["tq"] <= 20 * r["cat"]))
    # A UTF-8 page (Chinese, Japanese and German letters) costs at most 1.2x what the same bytes
    # cost read as Windows-1252.
    r = measure("utf8 %g MB" % a.mb, big, [("tq", [tq, "utf8"]), ("tq 1252", [tq, "--charset", "windows-1252", "utf8"]),
                                          ("cat", ["cat", "utf8.tq"])])
    checks.append(("UTF-8 page: tq within 1.2x the page read as Windows-1252 (%.2fx)" % (r["tq"] / r["tq 1252"]),
                   r["tq"] <= 1.2 * r["tq 1252"]))
    # --strict only adds messages: on the big pages it costs at most 5 % more than without
    # (medians of alternated runs: two runs of nearly the same length, told apart on a loaded
    # machine).
    for stem in ("plain", "utf8", "defs1000"):
        r = measure("%s --strict" % stem, big,
                    [("tq", [tq, stem]), ("tq --strict", [tq, "--strict", stem])], runs=max(a.runs, 21))
        checks.append(("%s: --strict within 5 %% of without (%+.1f %%)" % (stem, (r["tq --strict"] / r["tq"] - 1) * 100),
                       r["tq --strict"] <= 1.05 * r["tq"]))
    for stem, factor in (("defs1000", 12), ("defs100", 3)):
        cmds = [("tq", [tq, stem])]
        if not a.quick:
            cmds += [("m4", ["m4", stem + ".m4"]), ("perl", pl + [stem]), ("python", py + [stem]),
                     ("cpp -P", ["cpp", "-P", stem + ".cpp.in"])]
        r = measure("%s %g MB" % (stem, a.mb), big, cmds, runs=a.runs if a.quick else 3)
        if not a.quick:
            best = min(v for k, v in r.items() if k != "tq")
            checks.append(("%s: tq %dx faster than the fastest peer (%.1fx)" % (stem, factor, best / r["tq"]),
                           r["tq"] * factor <= best))
        if stem == "defs1000":
            t1000 = r["tq"]
        else:
            checks.append(("100 -> 1,000 names costs at most 2x (%.2fx)" % (t1000 / r["tq"]), t1000 <= 2 * r["tq"]))
    cmds = [("tq", [tq, "defs1000"])]
    if not a.quick:
        cmds.append(("sed", ["sed", "-f", "defs1000.sed", "defs1000.body"]))
    r = measure("defs1000 %g MB" % a.small_mb, small, cmds, runs=a.runs if a.quick else 1)
    checks.append(("%g MB -> %g MB costs at most 11x (%.1fx)" % (a.small_mb, a.mb, t1000 / r["tq"]),
                   t1000 <= 11 * r["tq"]))
    # The messages' form only adds messages: the gnu form, which keeps where every line came
    # from, costs at most 3 % more.
    cmds = [("tq", [tq, "insert10000"]), ("tq gnu", [tq, "--message-format=gnu", "insert10000"])]
    if not a.quick:
        cmds += [("cpp -P", ["cpp", "-P", "insert10000.cpp.in"]), ("m4", ["m4", "insert10000.m4"])]
    r = measure("10,000 insertions", big, cmds, runs=max(a.runs, 11))
    checks.append(("insertions: --message-format=gnu within 3 %% of without (%+.1f %%)" % (100 * (r["tq gnu"] / r["tq"] - 1)),
                   r["tq gnu"] <= 1.03 * r["tq"]))
    if not a.quick:
        checks.append(("insertions: tq 4x faster than cpp and m4 (%.1fx)" % (min(r["cpp -P"], r["m4"]) / r["tq"]),
                       4 * r["tq"] <= min(r["cpp -P"], r["m4"])))

    print("machine: %d cores (tq shares work out to up to 8 threads)" % os.cpu_count())
    print("%-22s %-8s %10s  %s" % ("case", "program", "seconds", ""))
    for label, name, t, extra in rows:
        print("%-22s %-8s %10.4f  %s" % (label, name, t, extra))
    print()
    failed = 0
    for text, ok in checks:
        print("%s  %s" % ("ok  " if ok else "MISS", text))
        failed += not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
