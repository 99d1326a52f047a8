#!/usr/bin/env python3
"""Writes one small PDF by hand, for tools/make_document_fixtures.sh.

make_pdf_fixture.py KIND OUT
  classic     three pages, classic cross-reference table, /Info with title,
              author, creator, producer and dates
  xrefstream  the same objects, located by a Flate cross-reference stream
              (W 1 2 1, PNG Up predictor), no object streams
  xrefstream_wide
              the same with eight-byte offsets (W 1 8 2), and 1,000 bytes of a
              signature's tail after "%%EOF", so that "startxref" stands 1,024
              bytes from the end (a seed of the PDF fuzz target)
  update      classic with an appended incremental update that gives /Info a
              new title (a new object 7) and redefines the page tree's count
  xmp         two pages; /Info holds only the producer, the rest is in an
              uncompressed XMP stream named by the catalog's /Metadata
  objstm      as pdfTeX writes: every object that is no stream inside one
              Flate object stream, located by a cross-reference stream without
              predictor (W 1 3 1, no /Index); /Info's title a literal UTF-16
              string with its byte-order mark in octal escapes, the author a
              literal with balanced parentheses; a Flate-compressed XMP packet
  objstm_far  objstm with 1,100 NULs after "%%EOF", so that "startxref" lies
              more than a kilobyte from the end (a seed of the PDF fuzz target)
  objstm_noeof
              objstm without its "%%EOF" line (a seed of the PDF fuzz target)
  hybrid_free as Word writes a hybrid file: the catalog, the page tree and /Info
              in a Flate object stream, listed in the classic table as free
              entries of offset 0 and placed by the cross-reference stream that
              the trailer's /XRefStm names (a seed of the PDF fuzz target)
  objstm_bom  objstm behind a UTF-8 byte-order mark, its offsets counted from
              the header (a seed of the PDF fuzz target)
  objstm_white
              objstm whose cross-reference stream dictionary separates each key
              from its value by a line feed, a carriage return or a tab, as
              dvipdfmx writes "/Root", a line end, "1 0 R" (a seed of the PDF
              fuzz target)
  classic_line_ends
              classic whose lines end with a line feed and whose table entries
              end with a carriage return and a line feed, its "startxref" three
              bytes before the table (a seed of the PDF fuzz target)
"""
import sys
import zlib

XMP = """<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"
    xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmlns:pdf="http://ns.adobe.com/pdf/1.3/">
   <dc:title><rdf:Alt><rdf:li xml:lang="x-default">Title from XMP</rdf:li></rdf:Alt></dc:title>
   <dc:creator><rdf:Seq><rdf:li>Xavier Meta</rdf:li></rdf:Seq></dc:creator>
   <xmp:CreatorTool>Fixture Tool 2</xmp:CreatorTool>
   <xmp:CreateDate>2022-07-08T09:10:11+02:00</xmp:CreateDate>
   <pdf:Keywords>alpha beta</pdf:Keywords>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>""".encode("utf-8")


def build(kind):
    pages = 2 if kind == "xmp" else 3
    objs = {}
    kids = " ".join(f"{10 + i} 0 R" for i in range(pages))
    meta = " /Metadata 5 0 R" if kind == "xmp" else ""
    objs[1] = f"<< /Type /Catalog /Pages 2 0 R{meta} >>".encode()
    objs[2] = f"<< /Type /Pages /Kids [{kids}] /Count {pages} >>".encode()
    content = b"BT /F1 24 Tf 72 720 Td (Lexavo) Tj ET"
    objs[3] = b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"
    objs[4] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    for i in range(pages):
        objs[10 + i] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                        b"/Resources << /Font << /F1 4 0 R >> >> /Contents 3 0 R >>")
    if kind == "xmp":
        objs[5] = b"<< /Type /Metadata /Subtype /XML /Length %d >>\nstream\n" % len(XMP) + XMP + b"\nendstream"
        objs[6] = b"<< /Producer (Fixture Producer) >>"
    else:
        objs[6] = (b"<< /Title (Fixture Title) /Author (Ann Author) /Subject (Tests) "
                   b"/Keywords (pdf fixture) /Creator (Fixture Creator) /Producer (Fixture Producer 1.0) "
                   b"/CreationDate (D:20240102030405+01'00') /ModDate (D:20240203040506Z) >>")
    streamed = kind in ("xrefstream", "xrefstream_wide")
    widths = (1, 8, 2) if kind == "xrefstream_wide" else (1, 2, 1)
    version = b"1.5" if streamed else b"1.4"
    out = bytearray(b"%PDF-" + version + b"\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for n in sorted(objs):
        offsets[n] = len(out)
        out += b"%d 0 obj\n" % n + objs[n] + b"\nendobj\n"
    size = max(objs) + 1
    if streamed:
        xref_num = size
        size += 1
        offsets[xref_num] = len(out)
        columns = sum(widths)
        rows = []
        for n in range(size):
            if n in offsets:
                fields = (1, offsets[n], 0)
            else:
                fields = (0, 0, 0xFF if n == 0 else 0)
            rows.append(b"".join(v.to_bytes(w, "big") for v, w in zip(fields, widths)))
        raw, prev = bytearray(), bytes(columns)
        for r in rows:
            raw += b"\x02" + bytes((r[i] - prev[i]) & 0xFF for i in range(columns))
            prev = r
        data = zlib.compress(bytes(raw))
        out += (b"%d 0 obj\n<< /Type /XRef /Size %d /W [%d %d %d] /Root 1 0 R /Info 6 0 R "
                b"/Filter /FlateDecode /DecodeParms << /Columns %d /Predictor 12 >> /Length %d >>\nstream\n"
                % ((xref_num, size) + widths + (columns, len(data))) + data + b"\nendstream\nendobj\n")
        start = offsets[xref_num]
    else:
        start = len(out)
        out += b"xref\n0 %d\n" % size
        for n in range(size):
            out += (b"%010d 00000 n \n" % offsets[n]) if n in offsets else b"0000000000 65535 f \n"
        out += b"trailer\n<< /Size %d /Root 1 0 R /Info 6 0 R >>\n" % size
    tail = b"startxref\n%d\n%%%%EOF\n" % start
    out += tail
    if kind == "xrefstream_wide":
        signature = b"\x30\x82\x05\xa1\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02\xa0\x00\r\n"
        pad = 1024 - len(tail)
        out += (signature * (pad // len(signature) + 1))[:pad]
    return bytes(out)


def update(base):
    out = bytearray(base)
    prev = int(base.rsplit(b"startxref", 1)[1].split()[0])
    at = len(out)
    out += (b"7 0 obj\n<< /Title (Updated Title) /Author (Ann Author) /Producer (Fixture Producer 1.1) >>"
            b"\nendobj\n")
    start = len(out)
    out += b"xref\n0 1\n0000000000 65535 f \n7 1\n%010d 00000 n \n" % at
    out += b"trailer\n<< /Size 13 /Root 1 0 R /Info 7 0 R /Prev %d >>\n" % prev
    out += b"startxref\n%d\n%%%%EOF\n" % start
    return bytes(out)


def octal_utf16(text):
    return "".join("\\%03o" % b for b in b"\xfe\xff" + text.encode("utf-16-be")).encode()


def object_stream(number, inner):
    """The Flate object stream Number holding the objects of the dictionary,
    in the order of their numbers: its header ("number offset" pairs) and data."""
    head, body = [], bytearray()
    for n in sorted(inner):
        head.append(b"%d %d" % (n, len(body)))
        body += inner[n] + b"\n"
    header = b" ".join(head) + b"\n"
    packed = zlib.compress(header + bytes(body))
    return (b"%d 0 obj\n<< /Type /ObjStm /N %d /First %d /Filter /FlateDecode /Length %d >>\nstream\n"
            % (number, len(inner), len(header), len(packed)) + packed + b"\nendstream\nendobj\n")


def objstm():
    pages = 4
    kids = " ".join(f"{10 + i} 0 R" for i in range(pages))
    inner = {
        1: b"<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>",
        2: f"<< /Type /Pages /Kids [{kids}] /Count {pages} >>".encode(),
        4: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        6: b"<< /Title (" + octal_utf16("pdfTeX Title \u00e9\u20ac") + b") /Author (Ann (the) Author) "
           b"/Creator (LaTeX with hyperref) /Producer (pdfTeX-1.40.25) "
           b"/CreationDate (D:20240506070809Z) >>",
    }
    for i in range(pages):
        inner[10 + i] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                         b"/Resources << /Font << /F1 4 0 R >> >> /Contents 3 0 R >>")
    out = bytearray(b"%PDF-1.5\n%\xd0\xd4\xc5\xd8\n")
    offsets = {}
    content = b"BT /F1 24 Tf 72 720 Td (Lexavo) Tj ET"
    offsets[3] = len(out)
    out += b"3 0 obj\n<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream\nendobj\n"
    xmp = zlib.compress(XMP.replace(b"Fixture Tool 2", b"Fixture Tool 3"))
    offsets[5] = len(out)
    out += (b"5 0 obj\n<< /Type /Metadata /Subtype /XML /Filter /FlateDecode /Length %d >>\nstream\n"
            % len(xmp) + xmp + b"\nendstream\nendobj\n")
    offsets[7] = len(out)
    out += object_stream(7, inner)
    size = max(max(inner), 8) + 1
    xref_num = size
    size += 1
    offsets[xref_num] = len(out)
    order = sorted(inner)
    rows = bytearray()
    for n in range(size):
        if n in offsets:
            rows += bytes([1]) + offsets[n].to_bytes(3, "big") + b"\x00"
        elif n in inner:
            rows += bytes([2]) + (7).to_bytes(3, "big") + bytes([order.index(n)])
        else:
            rows += b"\x00\x00\x00\x00" + (b"\xff" if n == 0 else b"\x00")
    data = zlib.compress(bytes(rows))
    out += (b"%d 0 obj\n<< /Type /XRef /Size %d /W [1 3 1] /Root 1 0 R /Info 6 0 R "
            b"/ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>] "
            b"/Filter /FlateDecode /Length %d >>\nstream\n" % (xref_num, size, len(data)) + data +
            b"\nendstream\nendobj\n")
    out += b"startxref\n%d\n%%%%EOF\n" % offsets[xref_num]
    return bytes(out)


def hybrid_free():
    pages = 2
    kids = " ".join(f"{10 + i} 0 R" for i in range(pages))
    inner = {
        1: b"<< /Type /Catalog /Pages 2 0 R >>",
        2: f"<< /Type /Pages /Kids [{kids}] /Count {pages} >>".encode(),
        6: b"<< /Title (Hybrid Title) /Author (Ann Author) /Producer (Fixture Producer 1.0) >>",
    }
    out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for i in range(pages):
        offsets[10 + i] = len(out)
        out += b"%d 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>\nendobj\n" % (10 + i)
    offsets[7] = len(out)
    out += object_stream(7, inner)
    order = sorted(inner)
    rows = b"".join(bytes([2]) + (7).to_bytes(2, "big") + bytes([order.index(n)]) for n in order)
    offsets[8] = len(out)
    rows += bytes([1]) + offsets[8].to_bytes(2, "big") + b"\x00"
    data = zlib.compress(rows)
    out += (b"8 0 obj\n<< /Type /XRef /Size 12 /W [1 2 1] /Index [1 2 6 1 8 1] /Filter /FlateDecode "
            b"/Length %d >>\nstream\n" % len(data) + data + b"\nendstream\nendobj\n")
    start = len(out)
    out += b"xref\n0 12\n"
    for n in range(12):
        out += (b"%010d 00000 n \n" % offsets[n]) if n in offsets else b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size 12 /Root 1 0 R /Info 6 0 R /XRefStm %d >>\n" % offsets[8]
    out += b"startxref\n%d\n%%%%EOF\n" % start
    return bytes(out)


def white_keys(data):
    """Each blank after a key of the cross-reference stream dictionary becomes
    a line feed, a carriage return or a tab in turn (the same length)."""
    i = data.rindex(b"/Type /XRef")
    j = data.index(b"stream", i)
    dictionary = bytearray(data[i:j])
    whites = b"\n\r\t"
    k = 0
    for key in (b"/Type ", b"/Size ", b"/W ", b"/Root ", b"/Info ", b"/ID ", b"/Filter ", b"/Length "):
        at = dictionary.find(key)
        if at >= 0:
            dictionary[at + len(key) - 1] = whites[k % 3]
            k += 1
    return data[:i] + bytes(dictionary) + data[j:]


def line_ends(data):
    """The table's entries end with CR LF, its other lines with LF, and
    "startxref" names an offset three bytes before the table."""
    start = int(data.rsplit(b"startxref", 1)[1].split()[0])
    end = data.index(b"trailer", start)
    table = data[start:end].replace(b" \n", b"\r\n")
    return data[:start] + table + data[end:].replace(b"startxref\n%d" % start, b"startxref\n%d" % (start - 3))


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "objstm":
        data = objstm()
    elif kind == "objstm_bom":
        data = b"\xef\xbb\xbf" + objstm()
    elif kind == "objstm_white":
        data = white_keys(objstm())
    elif kind == "classic_line_ends":
        data = line_ends(build("classic"))
    elif kind == "objstm_far":
        data = objstm() + bytes(1100)
    elif kind == "objstm_noeof":
        data = objstm()[:-len(b"%%EOF\n")]
    elif kind == "hybrid_free":
        data = hybrid_free()
    else:
        data = update(build("classic")) if kind == "update" else build(kind)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
