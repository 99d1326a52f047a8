#!/usr/bin/env python3
"""Peer of the XLSX reader benchmark.

usage: docs_xlsxread_peer.py FILE
Reads every cell of the first worksheet of FILE with openpyxl in read-only mode, keeping
the values as the program's reader keeps its texts, and prints the seconds spent, the
number of cells with a value, the process's peak resident size in kilobytes and that
peak before reading (after the imports).
"""
import sys
import time

import openpyxl
from peak_memory import peak_kb


def main():
    before = peak_kb()
    start = time.perf_counter()
    wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
    ws = wb.worksheets[0]
    rows = [list(r) for r in ws.iter_rows(values_only=True)]
    wb.close()
    seconds = time.perf_counter() - start
    cells = sum(1 for r in rows for v in r if v is not None)
    print("%.6f %d %d %d" % (seconds, cells, peak_kb(), before))


if __name__ == "__main__":
    main()
