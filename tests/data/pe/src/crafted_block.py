#!/usr/bin/env python3
"""Writes a version block with the lengths and layouts resource compilers never
write (crafted.rc puts it into a PE file as resource type 16, ID 1):

  table 040904B0, the first translation pair's, one key per case:
    ZeroLength  text "abc" present, reported length 0
    NulInside   "ab\\0cd", reported length 5
    Short       "abcdef", reported length 3
    LongNul     "abc\\0", reported length 500 (past the node)
    LongNoNul   "abc" without NUL up to the node's end, reported length 500
    InBytes     "abc\\0" with the length in bytes (8), as some old tools wrote it
    Dup         twice: "first", then "second"
  tables T0, T1, T2, each with a damaged node before the key K:
    T0  a node with wLength 0
    T1  a node longer than its table
    T2  a node whose key has no NUL inside its wLength
usage: crafted_block.py OUTPUT
"""
import struct
import sys


def utf16(text):
    return text.encode("utf-16-le")


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def node(key, kind, value, value_length, children=(), length=None):
    body = pad4(struct.pack("<HHH", 0, value_length, kind) + utf16(key) + b"\0\0") + value
    for child in children:
        body = pad4(body) + child
    return struct.pack("<H", len(body) if length is None else length) + body[2:]


def text(key, value, value_length=None):
    data = utf16(value) + b"\0\0"
    return node(key, 1, data, len(value) + 1 if value_length is None else value_length)


def main():
    strings = [
        node("ZeroLength", 1, utf16("abc") + b"\0\0", 0),
        node("NulInside", 1, utf16("ab\0cd"), 5),
        node("Short", 1, utf16("abcdef"), 3),
        node("LongNul", 1, utf16("abc") + b"\0\0", 500),
        node("InBytes", 1, utf16("abc") + b"\0\0", 8),
        text("Dup", "first"),
        text("Dup", "second"),
        node("LongNoNul", 1, utf16("abc"), 500),  # last: nothing after it in the table
    ]
    k = text("K", "found")
    tables = [
        node("040904B0", 1, b"", 0, strings),
        node("T0", 1, b"", 0, [node("A", 1, b"", 0, length=0), k]),
        node("T1", 1, b"", 0, [node("A", 1, b"", 0, length=0x4000), k]),
        node("T2", 1, b"", 0, [node("AB", 1, b"", 0, length=8), k]),
    ]
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x10000, 0x10002, 0x30004, 0x10002, 0x30004,
                        0x3F, 0, 0x40004, 1, 0, 0, 0)
    block = node("VS_VERSION_INFO", 0, fixed, len(fixed), [
        node("StringFileInfo", 1, b"", 0, tables),
        node("VarFileInfo", 1, b"", 0, [node("Translation", 0, struct.pack("<HH", 0x0409, 0x04B0), 4)]),
    ])
    with open(sys.argv[1], "wb") as f:
        f.write(block)


if __name__ == "__main__":
    main()
