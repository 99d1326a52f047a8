#!/usr/bin/python3
"""Judges PDF readers against pdfinfo (and qpdf) on a corpus.

judge.py CORPUSDIR NAME=PROBE [NAME=PROBE ...]

CORPUSDIR holds the PDFs of make_corpus.py and system.txt (a list of more
files). Each PROBE is a build of tools/pdf_corpus/pdfprobe.cpp; it prints for
every file "path ok|error pages title author". For each file and reader the
verdict is:
  agree   pdfinfo reads the file and the reader gives its page count, title
          and author (a title or author that /Info lacks may come from the
          XMP packet, as the reader is made to take it); or neither can read it
  differ  both read it, with another page count, title or author; or the
          reader gives values where pdfinfo cannot read the file
  error   pdfinfo reads the file and the reader shows the error status
Writes CORPUSDIR/verdicts.tsv and prints a table by reshaping and producer.
"""
import collections
import concurrent.futures
import json
import os
import re
import subprocess
import sys

ENV = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")


def pdfinfo(path):
    r = subprocess.run(["pdfinfo", "-enc", "UTF-8", path], env=ENV, stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, timeout=300)
    v = {"read": r.returncode == 0, "Pages": "", "Title": "", "Author": ""}
    for line in r.stdout.decode("utf-8", "replace").split("\n"):
        for key in ("Pages", "Title", "Author"):
            if line.startswith(key + ":"):
                v[key] = line[len(key) + 1:].strip(" ")
    if v["read"] and (not v["Title"] or not v["Author"]):
        m = subprocess.run(["pdfinfo", "-meta", path], env=ENV, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, timeout=300).stdout.decode("utf-8", "replace")
        for key, tag in (("XmpTitle", "dc:title"), ("XmpAuthor", "dc:creator")):
            mm = re.search(r"<%s\b[^>]*>(.*?)</%s>" % (tag, tag), m, re.S)
            if mm:
                v[key] = " ".join(t.strip() for t in re.split(r"<[^>]*>", mm.group(1)) if t.strip())
    q = subprocess.run(["qpdf", "--show-npages", path], env=ENV, stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, timeout=300)
    v["qpdf"] = q.stdout.decode().strip() if q.returncode in (0, 3) else "fails"
    return path, v


def flat(s):
    return s.replace("\t", " ").replace("\n", " ").replace("\r", " ")


def probe(exe, paths):
    r = subprocess.run([exe], input="".join(p + "\n" for p in paths).encode(), env=ENV,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = {}
    for line in r.stdout.decode("utf-8", "replace").split("\n"):
        f = line.split("\t")
        if len(f) == 5:
            out[f[0]] = {"ok": f[1] == "ok", "Pages": f[2], "Title": f[3], "Author": f[4]}
    return out


def verdict(j, o):
    if o is None:
        return "crash"
    if not j["read"]:
        return "agree" if not o["ok"] else "differ"
    if not o["ok"]:
        return "error"
    def same(key):
        return o[key] == flat(j[key]) or (not j[key] and o[key] == flat(j.get("Xmp" + key, "")))
    return "agree" if o["Pages"] == j["Pages"] and same("Title") and same("Author") else "differ"


def group_of(path):
    base = os.path.basename(path)
    if "__" not in base:
        return "system", "system"
    producer, shape = base[:-4].split("__", 1)
    return producer, shape


def main():
    corpus = sys.argv[1]
    readers = [a.split("=", 1) for a in sys.argv[2:]]
    paths = sorted(os.path.join(corpus, f) for f in os.listdir(corpus) if f.endswith(".pdf"))
    sysl = os.path.join(corpus, "system.txt")
    if os.path.exists(sysl):
        paths += [p for p in open(sysl).read().split("\n") if p]
    # pdfinfo's and qpdf's views are kept beside the corpus, by path, size and time.
    cache_path = os.path.join(corpus, "judged.json")
    cache = json.load(open(cache_path)) if os.path.exists(cache_path) else {}
    def key(p):
        st = os.stat(p)
        return "%s|%d|%d" % (p, st.st_size, st.st_mtime_ns)
    todo = [p for p in paths if key(p) not in cache]
    with concurrent.futures.ThreadPoolExecutor(4) as ex:
        for p, v in ex.map(pdfinfo, todo):
            cache[key(p)] = v
    json.dump(cache, open(cache_path, "w"))
    judged = {p: cache[key(p)] for p in paths}
    results = {name: probe(exe, paths) for name, exe in readers}
    table = collections.defaultdict(lambda: collections.Counter())
    with open(os.path.join(corpus, "verdicts.tsv"), "w") as out:
        out.write("path\tpdfinfo\tpages\ttitle\tauthor\tqpdf pages" +
                  "".join("\t%s\t%s ok\t%s pages\t%s title\t%s author" % ((n,) * 5) for n, _ in readers) + "\n")
        for p in paths:
            j = judged[p]
            row = [p, "read" if j["read"] else "fails", j["Pages"], flat(j["Title"]), flat(j["Author"]), j["qpdf"]]
            producer, shape = group_of(p)
            for name, _ in readers:
                o = results[name].get(p)
                v = verdict(j, o)
                table[(name, "shape", shape)][v] += 1
                table[(name, "producer", producer)][v] += 1
                table[(name, "all", "all")][v] += 1
                table[(name, "pdfinfo", "read" if j["read"] else "fails")][v] += 1
                row += [v] + ([("ok" if o["ok"] else "error"), o["Pages"], o["Title"], o["Author"]] if o else [""] * 4)
            out.write("\t".join(row) + "\n")
    names = [n for n, _ in readers]
    for kind in ("all", "pdfinfo", "producer", "shape"):
        keys = sorted({k[2] for k in table if k[1] == kind})
        print("\n| %s | files | %s |" % (kind, " | ".join("%s agree / differ / error" % n for n in names)))
        print("|---|---|" + "---|" * len(names))
        for k in keys:
            c0 = table[(names[0], kind, k)]
            cells = []
            for n in names:
                c = table[(n, kind, k)]
                cells.append("%d / %d / %d" % (c["agree"], c["differ"], c["error"] + c["crash"]))
            print("| %s | %d | %s |" % (k, sum(c0.values()), " | ".join(cells)))
    # Files that went from agree to something else.
    if len(names) >= 2:
        worse = []
        for line in open(os.path.join(corpus, "verdicts.tsv")).read().split("\n")[1:]:
            f = line.split("\t")
            if len(f) < 6 + 5 * len(names):
                continue
            v0, v1 = f[6], f[11]
            if v0 == "agree" and v1 != "agree":
                worse.append(f[0])
        print("\nagree under %s, not under %s: %d" % (names[0], names[1], len(worse)))
        for w in worse:
            print("  " + w)


if __name__ == "__main__":
    main()
