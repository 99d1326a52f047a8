#!/usr/bin/env python3
"""Peer of the ODS reader benchmark.

usage: docs_odsread_peer.py FILE
Reads every cell of the first table of FILE with pandas (engine odf, no header), and prints
the seconds spent, the number of cells with a value, the process's peak resident size in
kilobytes and that peak before reading (after the imports).
"""
import sys
import time

import pandas
from peak_memory import peak_kb


def main():
    before = peak_kb()
    start = time.perf_counter()
    df = pandas.read_excel(sys.argv[1], engine="odf", header=None)
    seconds = time.perf_counter() - start
    cells = int(df.count().sum())
    print("%.6f %d %d %d" % (seconds, cells, peak_kb(), before))


if __name__ == "__main__":
    main()
