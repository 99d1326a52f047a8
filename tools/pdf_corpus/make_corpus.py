#!/usr/bin/python3
"""Builds a corpus of PDFs from real producers, reshaped, for judging the PDF
reader against pdfinfo and qpdf (tools/pdf_corpus/judge.py).

make_corpus.py OUTDIR

Producers (each present one is used; the others are named and left out):
  pdfTeX (pdflatex, with and without object streams), XeTeX (xelatex through
  xdvipdfmx), pLaTeX (platex through dvipdfmx), LibreOffice Writer and Calc
  (soffice --headless --convert-to pdf), reportlab, cairo (python3-cairo),
  Ghostscript (ps2pdf), and two files packed by qpdf from a plain file written
  here: an object stream of more than 16 MiB compressed, and one of about
  2 MB inside a file of under 100 KB.
Reshapings of each (qpdf where it can): linearized, object streams generated
  and disabled, --qdf, RC4 40 and 128, AES 128 and 256, AES 256 with object
  streams, an incremental update and 2,500 of them, a UTF-8 BOM or a "JUNK:"
  line before "%PDF" (offsets from the header, and absolute ones rewritten by
  fix-qdf), classic tables whose entries end otherwise than the lines around
  them, "startxref" off by a few bytes, and each of PDF's white-space
  characters other than the blank between the keys and values of the trailer
  or cross-reference stream dictionary, the catalog and /Info.
Every PDF of the system (/usr/share) is listed in OUTDIR/system.txt as it is.

Needs: qpdf, and for the producers texlive-latex-base, texlive-xetex,
texlive-lang-japanese, libreoffice-writer-nogui, libreoffice-calc-nogui,
python3-reportlab, python3-cairo, ghostscript.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import zlib

OUT = None
TITLE = "Corpus Title"
AUTHOR = "Corpus Author"
WHITE = {"tab": b"\t", "lf": b"\n", "cr": b"\r", "ff": b"\x0c", "nul": b"\x00"}


def run(cmd, cwd=None, env=None):
    e = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    if env:
        e.update(env)
    return subprocess.run(cmd, cwd=cwd, env=e, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def have(prog):
    return shutil.which(prog) is not None


def work(name):
    d = os.path.join(OUT, "work", name)
    os.makedirs(d, exist_ok=True)
    return d


TEX_BODY = r"""
\begin{document}
First page.\newpage Second page.\newpage Third page.
\end{document}
"""


def tex(name, engine, klass, preamble, driver=None, title_word=""):
    if not have(engine) or (driver and not have(driver)):
        return None
    d = work(name)
    src = (r"\documentclass" + klass + "\n" + preamble +
           r"\usepackage[%spdftitle={%s %s},pdfauthor={%s}]{hyperref}" %
           ("dvipdfmx," if driver else "", TITLE, title_word, AUTHOR) + "\n" + TEX_BODY)
    open(os.path.join(d, "doc.tex"), "w").write(src)
    run([engine, "-interaction=batchmode", "doc.tex"], cwd=d)
    if driver:
        run([driver, "doc.dvi"], cwd=d)
    p = os.path.join(d, "doc.pdf")
    return p if os.path.exists(p) else None


FODT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.%s">
 <office:meta><dc:title>%s</dc:title><meta:initial-creator>%s</meta:initial-creator><dc:creator>%s</dc:creator></office:meta>
 <office:body>%s</office:body>
</office:document>
"""


def libreoffice(name, kind):
    if not have("soffice"):
        return None
    d = work(name)
    if kind == "text":
        body = "<office:text>" + "".join(
            '<text:p>Page %d</text:p><text:p fo:break-before="page"/>' % i for i in range(3)) + "</office:text>"
        ext = "fodt"
    else:
        body = ("<office:spreadsheet><table:table table:name=\"S\">" + "".join(
            "<table:table-row><table:table-cell><text:p>%d</text:p></table:table-cell></table:table-row>" % i
            for i in range(5)) + "</table:table></office:spreadsheet>")
        ext = "fods"
    src = os.path.join(d, "doc." + ext)
    open(src, "w").write(FODT % (kind if kind == "text" else "spreadsheet", TITLE + " LibreOffice " + kind,
                                 AUTHOR, AUTHOR, body))
    run(["soffice", "--headless", "-env:UserInstallation=file://" + d + "/profile", "--convert-to", "pdf",
         "--outdir", d, src], cwd=d)
    p = os.path.join(d, "doc.pdf")
    return p if os.path.exists(p) else None


def reportlab_pdf(name):
    try:
        from reportlab.pdfgen import canvas
    except ImportError:
        return None
    p = os.path.join(work(name), "doc.pdf")
    c = canvas.Canvas(p)
    c.setTitle(TITLE + " reportlab")
    c.setAuthor(AUTHOR)
    for i in range(3):
        c.drawString(100, 700, "Page %d" % (i + 1))
        c.showPage()
    c.save()
    return p


def cairo_pdf(name):
    try:
        import cairo
    except ImportError:
        return None
    p = os.path.join(work(name), "doc.pdf")
    s = cairo.PDFSurface(p, 300, 300)
    s.set_metadata(cairo.PDFMetadata.TITLE, TITLE + " cairo")
    s.set_metadata(cairo.PDFMetadata.AUTHOR, AUTHOR)
    ctx = cairo.Context(s)
    for i in range(3):
        ctx.move_to(20, 40)
        ctx.show_text("Page %d" % (i + 1))
        ctx.show_page()
    s.finish()
    return p


def ghostscript_pdf(name):
    if not have("ps2pdf"):
        return None
    d = work(name)
    ps = ("%!PS\n[ /Title (" + TITLE + " Ghostscript) /Author (" + AUTHOR + ") /DOCINFO pdfmark\n" +
          "".join("/Helvetica findfont 20 scalefont setfont 72 700 moveto (Page %d) show showpage\n" % (i + 1)
                  for i in range(3)))
    open(os.path.join(d, "doc.ps"), "w").write(ps)
    run(["ps2pdf", "doc.ps", "doc.pdf"], cwd=d)
    p = os.path.join(d, "doc.pdf")
    return p if os.path.exists(p) else None


def plain_pdf(objects, info):
    """A classic PDF of the given objects (1 the catalog, 2 the page tree) and /Info."""
    out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    n_info = max(objects) + 1
    objects = dict(objects)
    objects[n_info] = info
    for n in sorted(objects):
        offsets[n] = len(out)
        out += b"%d 0 obj\n" % n + objects[n] + b"\nendobj\n"
    x = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (n_info + 1)
    for n in range(1, n_info + 1):
        out += b"%010d 00000 n \n" % offsets[n] if n in offsets else b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root 1 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (n_info + 1, n_info, x)
    return bytes(out)


def large_objstm(name, big):
    """A file qpdf packs into object streams: three pages and a large array
    object before the catalog and /Info (incompressible for a stream of more
    than 16 MiB compressed, repetitive for one of a few MB in a small file)."""
    if not have("qpdf"):
        return None
    d = work(name)
    rnd = random.Random(7)
    if big:
        alphabet = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-"
        items = b" ".join(b"(" + bytes(rnd.choice(alphabet) for _ in range(40)) + b")" for _ in range(600000))
    else:
        items = b" ".join(b"[1 0 R /Fit]" for _ in range(180000))
    page = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"
    objects = {
        3: b"<< /Big [" + items + b"] >>",
        4: page, 5: page, 6: page,
        1: b"<< /Type /Catalog /Pages 2 0 R /PieceInfo 3 0 R >>",
        2: b"<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R] /Count 3 >>",
    }
    info = b"<< /Title (%s %s) /Author (%s) >>" % (TITLE.encode(), name.encode(), AUTHOR.encode())
    src = os.path.join(d, "plain.pdf")
    open(src, "wb").write(plain_pdf(objects, info))
    p = os.path.join(d, "doc.pdf")
    run(["qpdf", "--object-streams=generate", "--compression-level=9", src, p])
    return p if os.path.exists(p) else None


# ---------------------------------------------------------------------------
# Reshapings
# ---------------------------------------------------------------------------

def qpdf(src, dst, *args):
    r = run(["qpdf"] + list(args) + [src, dst])
    return os.path.exists(dst) and r.returncode in (0, 3)


def last_startxref(data):
    i = data.rfind(b"startxref")
    m = re.match(rb"startxref\s+(\d+)", data[i:])
    return i, int(m.group(1))


def trailer_of(path):
    import json
    r = run(["qpdf", "--json=2", "--json-key=qpdf", path])
    try:
        return json.loads(r.stdout)["qpdf"][1]["trailer"]["value"]
    except Exception:
        return None


def uses_xref_stream(data):
    _, x = last_startxref(data)
    return not data[x:x + 4] == b"xref"


def update(data, path, title, count):
    """count incremental updates appended: each adds one object; the first
    (count 1) gives /Info a new title, many updates leave the original /Info."""
    t = trailer_of(path)
    if not t or "/Encrypt" in t:
        return None
    size = int(t["/Size"])
    root = t["/Root"]
    info = t.get("/Info")
    ids = t.get("/ID")
    id_text = b""
    if ids:
        id_text = b" /ID [" + b"".join(b"<" + i[2:].encode() + b">" for i in ids if i.startswith("b:")) + b"]"
    streams = uses_xref_stream(data)
    out = bytearray(data)
    if not out.endswith(b"\n"):
        out += b"\n"
    _, prev = last_startxref(data)
    for k in range(count):
        n = size
        size += 1
        off = len(out)
        if count == 1:
            body = b"<< /Title (%s) /Author (%s) >>" % (title.encode(), AUTHOR.encode())
            info = "%d 0 R" % n
        else:
            body = b"<< /Update %d >>" % k
        out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
        keys = b"/Root " + root.encode() + (b" /Info " + info.encode() if info else b"") + id_text
        x = len(out)
        if streams:
            m = size
            size += 1
            rows = b"\x01" + off.to_bytes(4, "big") + b"\x00\x00" + b"\x01" + x.to_bytes(4, "big") + b"\x00\x00"
            z = zlib.compress(rows)
            out += (b"%d 0 obj\n<< /Type /XRef /Size %d /W [1 4 2] /Index [%d 2] %s /Prev %d /Filter /FlateDecode"
                    b" /Length %d >>\nstream\n" % (m, size, n, keys, prev, len(z)) + z + b"\nendstream\nendobj\n")
        else:
            out += b"xref\n0 1\n0000000000 65535 f \n%d 1\n%010d 00000 n \n" % (n, off)
            out += b"trailer\n<< /Size %d %s /Prev %d >>\n" % (size, keys, prev)
        out += b"startxref\n%d\n%%%%EOF\n" % x
        prev = x
    return bytes(out)


def line_ends(data, lines, entries):
    """The last classic table (with its trailer) rewritten: its keyword,
    subsection headers and trailer lines end with lines, its entries with
    entries (each entry 20 bytes where entries is two bytes long)."""
    i, x = last_startxref(data)
    if data[x:x + 4] != b"xref":
        return None
    t = data.find(b"trailer", x)
    table = data[x + 4:t]
    toks = table.split()
    out = bytearray(data[:x]) + b"xref" + lines
    k = 0
    while k < len(toks):
        first, count = int(toks[k]), int(toks[k + 1])
        out += b"%d %d" % (first, count) + lines
        k += 2
        for _ in range(count):
            out += toks[k].rjust(10, b"0") + b" " + toks[k + 1].rjust(5, b"0") + b" " + toks[k + 2] + entries
            k += 3
    rest = data[t:i]
    rest = re.sub(rb"\r\n|\r|\n", lambda m: lines, rest)
    out += rest
    out += b"startxref" + lines + b"%d" % x + lines + b"%%EOF" + lines
    return bytes(out)


def startxref_off(data, delta):
    i, x = last_startxref(data)
    m = re.match(rb"startxref(\s+)(\d+)", data[i:])
    return data[:i] + b"startxref" + m.group(1) + b"%d" % (x + delta) + data[i + m.end():]


KEYS = [b"Root", b"Info", b"Size", b"Prev", b"W", b"Index", b"Length", b"Filter", b"ID", b"Pages", b"Title",
        b"Author", b"Type", b"Count", b"Kids", b"N", b"First", b"Producer", b"Creator", b"Metadata"]


def white_keys(data, ch):
    """Each blank after one of the keys above becomes ch (the same length, so
    no offset moves): in every dictionary the file writes uncompressed."""
    pat = rb"/(" + b"|".join(KEYS) + rb") (?=[^ ])"
    return re.sub(pat, lambda m: b"/" + m.group(1) + ch, data)


def absolute_prefix(qdf_data, prefix):
    """A prefix counted in the offsets: fix-qdf recomputes them from the
    file's first byte."""
    if not have("fix-qdf"):
        return None
    tmp = os.path.join(OUT, "work", "abs.pdf")
    open(tmp, "wb").write(prefix + qdf_data)
    r = run(["fix-qdf", tmp])
    return r.stdout if r.returncode == 0 and r.stdout else None


def write(name, data):
    if data is None:
        return
    p = os.path.join(OUT, name + ".pdf")
    open(p, "wb").write(data)


def reshape(name, src):
    rd = lambda p: open(p, "rb").read()
    tmp = os.path.join(OUT, "work", "tmp.pdf")
    orig = rd(src)
    write(name + "__orig", orig)
    forms = {"orig": orig}
    for variant, args in [("linearized", ["--linearize"]), ("objstm", ["--object-streams=generate"]),
                          ("classic", ["--object-streams=disable"]), ("qdf", ["--qdf"]),
                          ("qdf_objstm", ["--qdf", "--object-streams=generate"]),
                          ("rc4_40", ["--allow-weak-crypto", "--encrypt", "", "", "40", "--"]),
                          ("rc4_128", ["--allow-weak-crypto", "--encrypt", "", "", "128", "--use-aes=n", "--"]),
                          ("aes128", ["--encrypt", "", "", "128", "--use-aes=y", "--"]),
                          ("aes256", ["--encrypt", "", "", "256", "--"]),
                          ("aes256_objstm", ["--object-streams=generate", "--encrypt", "", "", "256", "--"])]:
        if os.path.exists(tmp):
            os.remove(tmp)
        if qpdf(src, tmp, *args):
            forms[variant] = rd(tmp)
            write(name + "__" + variant, forms[variant])
    for base in ("orig", "classic", "objstm"):
        if base not in forms:
            continue
        p = os.path.join(OUT, "%s__%s.pdf" % (name, base))
        write(name + "__%s_update" % base, update(forms[base], p, TITLE + " updated", 1))
    p = os.path.join(OUT, "%s__orig.pdf" % name)
    write(name + "__updates2500", update(orig, p, "", 2500))
    for base in ("orig", "objstm", "classic", "linearized"):
        if base not in forms:
            continue
        write(name + "__%s_bom" % base, b"\xef\xbb\xbf" + forms[base])
        write(name + "__%s_junk" % base, b"JUNK:\n" + forms[base])
    if "qdf" in forms:
        write(name + "__qdf_junk_absolute", absolute_prefix(forms["qdf"], b"JUNK:\n"))
        write(name + "__qdf_bom_absolute", absolute_prefix(forms["qdf"], b"\xef\xbb\xbf"))
    if "classic" in forms:
        c = forms["classic"]
        for tag, lines, entries in [("lf_crlf", b"\n", b"\r\n"), ("crlf_splf", b"\r\n", b" \n"),
                                    ("cr_crlf", b"\r", b"\r\n"), ("cr_spcr", b"\r", b" \r"),
                                    ("crlf_crlf", b"\r\n", b"\r\n"), ("lf_splf", b"\n", b" \n")]:
            write(name + "__classic_le_" + tag, line_ends(c, lines, entries))
    for base in ("classic", "objstm"):
        if base not in forms:
            continue
        for delta in (-5, -2, -1, 1, 2, 5):
            write(name + "__%s_startxref%+d" % (base, delta), startxref_off(forms[base], delta))
    for base in ("orig", "classic", "qdf_objstm"):
        if base not in forms:
            continue
        for tag, ch in WHITE.items():
            write(name + "__%s_ws_%s" % (base, tag), white_keys(forms[base], ch))


def main():
    global OUT
    OUT = os.path.abspath(sys.argv[1])
    os.makedirs(OUT, exist_ok=True)
    producers = [
        ("pdftex", lambda n: tex(n, "pdflatex", "{article}", "", title_word="pdfTeX")),
        ("pdftex_classic", lambda n: tex(n, "pdflatex", "{article}", r"\pdfobjcompresslevel=0" + "\n",
                                         title_word="pdfTeX classic")),
        ("xetex", lambda n: tex(n, "xelatex", "{article}", "", title_word="XeTeX")),
        ("platex", lambda n: tex(n, "platex", "[dvipdfmx]{jarticle}", "", driver="dvipdfmx", title_word="pLaTeX")),
        ("lo_writer", lambda n: libreoffice(n, "text")),
        ("lo_calc", lambda n: libreoffice(n, "spreadsheet")),
        ("reportlab", reportlab_pdf),
        ("cairo", cairo_pdf),
        ("ghostscript", ghostscript_pdf),
        ("objstm17mb", lambda n: large_objstm(n, True)),
        ("objstm2mb", lambda n: large_objstm(n, False)),
    ]
    only = sys.argv[2:]
    for name, make in producers:
        if only and name not in only:
            continue
        src = make(name)
        if not src:
            print("left out (producer missing or failed):", name)
            continue
        print("made", name, os.path.getsize(src), "bytes")
        reshape(name, src)
    found = []
    for root, _, files in os.walk("/usr/share"):
        found += [os.path.join(root, f) for f in files if f.lower().endswith(".pdf")]
    open(os.path.join(OUT, "system.txt"), "w").write("".join(p + "\n" for p in sorted(found)))
    print(len(found), "system PDFs listed")


if __name__ == "__main__":
    main()
