#!/usr/bin/env python3
"""Peers of the document writer benchmarks.

usage: docs_writers_peer.py csv ROWS OUT ENCODING
       docs_writers_peer.py csv-durable ROWS OUT ENCODING
       docs_writers_peer.py openpyxl ROWS OUT
Builds the same table as bench/docs_writers_bench.cpp and prints the seconds spent
writing it (table building excluded): wall time, then the process's CPU time (user and
system) over the same span.
"""
import csv
import io
import os
import sys
import time


class Timer:
    """Wall and CPU seconds from its start."""

    def __init__(self):
        self.wall = time.perf_counter()
        self.cpu = time.process_time()

    def __call__(self):
        return time.perf_counter() - self.wall, time.process_time() - self.cpu


def table(rows):
    return [["item%d" % i, str((i * 7919) % 100000), "%d,%02d%%" % (i % 100, i % 37)]
            for i in range(rows)]


def write_csv(rows, out, encoding):
    t = table(rows)
    start = Timer()
    with open(out, "w", newline="", encoding=encoding) as f:
        w = csv.writer(f, delimiter=";", quotechar='"', lineterminator="\r\n")
        w.writerows(t)
    return start()


def write_csv_durable(rows, out, encoding):
    """The same, written as durably as the program's own save: a new file beside the
    target, flushed to disk, renamed over the target, the folder flushed."""
    t = table(rows)
    start = Timer()
    folder = os.path.dirname(os.path.abspath(out))
    tmp = os.path.join(folder, ".%s.tmp.%d" % (os.path.basename(out), os.getpid()))
    with open(tmp, "w", newline="", encoding=encoding) as f:
        w = csv.writer(f, delimiter=";", quotechar='"', lineterminator="\r\n")
        w.writerows(t)
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, out)
    fd = os.open(folder, os.O_RDONLY)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)
    return start()


def write_openpyxl(rows, out):
    import openpyxl
    from openpyxl.cell import WriteOnlyCell
    t = table(rows)
    start = Timer()
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Sheet")
    for item, count, pct in t:
        p = WriteOnlyCell(ws, value=float(pct.rstrip("%").replace(",", ".")) / 100)
        p.number_format = "0.00%"
        ws.append([item, int(count), p])
    wb.save(out)
    return start()


def main():
    kind = sys.argv[1]
    rows = int(sys.argv[2])
    out = sys.argv[3]
    if kind == "csv":
        print("%.6f %.6f" % write_csv(rows, out, sys.argv[4] if len(sys.argv) > 4 else "utf-8"))
    elif kind == "csv-durable":
        print("%.6f %.6f" % write_csv_durable(rows, out, sys.argv[4] if len(sys.argv) > 4 else "utf-8"))
    elif kind == "openpyxl":
        print("%.6f %.6f" % write_openpyxl(rows, out))
    else:
        sys.exit("unknown peer " + kind)


if __name__ == "__main__":
    main()
