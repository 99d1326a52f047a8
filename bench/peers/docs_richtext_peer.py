#!/usr/bin/env python3
"""Peers of the rich-text writers benchmark.

  html ROWS FILE   the counter's table (3 columns) as an HTML page with html.escape
  docx LINES FILE  one paragraph per line with python-docx
  odt LINES FILE   one paragraph per line with odfpy

Prints the writing time in seconds and the process's peak resident memory in KiB.
"""
import html
import resource
import sys
import time


def table(rows):
    return [["item%d" % i, str((i * 7919) % 100000), "%d,%02d%%" % (i % 100, i % 37)] for i in range(rows)]


def lines(n):
    return ["word%d  blanks\tTAB <&> \u0436\u0438\u0437\u043d\u044c \u6f22\u5b57 \U0001F600" % i for i in range(n)]


def main():
    mode, n, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if mode == "html":
        data = table(n)
        t = time.perf_counter()
        parts = ["<!DOCTYPE html><head><meta charset=\"UTF-8\"><title>Lexavo</title></head><body>",
                 "<table style=\"width:100%\">"]
        for row in data:
            parts.append("<tr>" + "".join("<td>" + html.escape(c) + "</td>" for c in row) + "</tr>")
        parts.append("</table></body></html>")
        with open(path, "w", encoding="utf-8") as f:
            f.write("".join(parts))
    elif mode == "docx":
        import docx
        data = lines(n)
        t = time.perf_counter()
        d = docx.Document()
        for line in data:
            d.add_paragraph(line)
        d.save(path)
    elif mode == "odt":
        from odf.opendocument import OpenDocumentText
        from odf import text, teletype
        data = lines(n)
        t = time.perf_counter()
        d = OpenDocumentText()
        for line in data:
            p = text.P()
            teletype.addTextToElement(p, line)
            d.text.addElement(p)
        d.save(path)
    else:
        sys.exit(2)
    elapsed = time.perf_counter() - t
    print("%.6f %d" % (elapsed, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))


if __name__ == "__main__":
    main()
