#!/usr/bin/env python3
"""Generates the benchmark pages of bench/run.sh into a folder (deterministic)."""
import os
import random
import sys

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
         "incididunt ut labore et dolore magna aliqua Gr\xfc\xdfe K\xf6ln a < b x >= y").split(" ")


def plain_lines(rng, size):
    """HTML-ish lines without directives or names, about size bytes."""
    out, total = [], 0
    tags = ("<p>", "<li>", "<td>", "<span class=\"x\">")
    while total < size:
        words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 12)))
        tag = rng.choice(tags)
        line = "%s%s%s\r\n" % (tag, words, "</" + tag[1:].split(" ")[0].rstrip(">") + ">")
        out.append(line)
        total += len(line)
    return out


def write(path, lines):
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.writelines(lines)


def defs_page(rng, folder, stem, size, names):
    """A page of size bytes holding each of the names about equally often, and its definitions."""
    name_list = ["$name%04d$" % i for i in range(names)]
    lines, total = [], 0
    lines.append("%%include_usr%% %s.txt\r\n" % stem)
    while total < size:
        parts = []
        for _ in range(3):
            parts.append(" ".join(rng.choice(WORDS[:18]) for _ in range(rng.randint(1, 4))))
            parts.append(rng.choice(name_list).upper() if rng.random() < 0.3 else rng.choice(name_list))
        line = "<p>" + " ".join(parts) + "</p>\r\n"
        lines.append(line)
        total += len(line)
    write(os.path.join(folder, stem + ".tq"), lines)
    defs = ["; %d definitions\r\n" % names]
    for i, n in enumerate(name_list):
        value = "value %d of item %d" % (i, i)
        if i % 10 == 0 and i + 1 < names:
            value += " and " + name_list[i + 1]  # a value holding a later name
        defs.append("%s=%s\r\n" % (n, value))
    write(os.path.join(folder, stem + ".txt"), defs)


UTF8_WORDS = ("中文 页面 的 内容 ページ の 内容 日本語 lorem ipsum dolor Gr\xfc\xdfe K\xf6ln "
              "\xe4rger \xd6l \xfcber \u0131 a < b x >= y").split(" ")


def utf8_page(rng, path, size):
    """A UTF-8 page (a byte order mark first): Chinese and Japanese words, German letters, HTML."""
    out, total = ["\ufeff"], 0
    tags = ("<p>", "<li>", "<td>")
    while total < size:
        words = " ".join(rng.choice(UTF8_WORDS) for _ in range(rng.randint(4, 12)))
        tag = rng.choice(tags)
        line = "%s%s</%s\r\n" % (tag, words, tag[1:])
        out.append(line)
        total += len(line.encode())
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.writelines(out)


def insert_page(rng, folder, count):
    os.makedirs(os.path.join(folder, "parts"), exist_ok=True)
    lines = []
    for i in range(count):
        lines.append("<h2>part %d</h2>\r\n" % i)
        lines.append("%%insert_file%% parts\\part%05d.txt\r\n" % i)
        body = ["; comment of part %d\r\n" % i] + plain_lines(rng, 200)
        write(os.path.join(folder, "parts", "part%05d.txt" % i), body)
    write(os.path.join(folder, "insert%d.tq" % count), lines)


def main():
    folder, mb = sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 50
    size = int(mb * 1000 * 1000)
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(1991)
    write(os.path.join(folder, "plain.tq"), plain_lines(rng, size))
    defs_page(rng, folder, "defs1000", size, 1000)
    defs_page(rng, folder, "defs100", size, 100)
    insert_page(rng, folder, 10000)
    utf8_page(random.Random(2026), os.path.join(folder, "utf8.tq"), size)


if __name__ == "__main__":
    main()
