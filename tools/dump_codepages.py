#!/usr/bin/env python3
"""Writes tools/data/codepage_<id>.txt from Python's codecs (run once; output is kept).

Each line: the byte in hex, a blank, and the code point in hex, or "undefined" when the
published code page leaves the byte without a character. Bytes 00-7F are ASCII in every
page and are not listed.
"""
import os

PAGES = {
    437: "cp437", 1250: "cp1250", 1251: "cp1251", 1252: "cp1252", 1253: "cp1253",
    88591: "iso8859-1", 88592: "iso8859-2",
}

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
for ident, codec in PAGES.items():
    with open(os.path.join(here, f"codepage_{ident}.txt"), "w") as f:
        f.write(f"# code page {ident} ({codec}), bytes 80-FF\n")
        for b in range(0x80, 0x100):
            try:
                ch = bytes([b]).decode(codec)
                f.write(f"{b:02X} {ord(ch):04X}\n")
            except UnicodeDecodeError:
                f.write(f"{b:02X} undefined\n")
