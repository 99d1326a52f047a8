#!/usr/bin/env bash
# Makes tests/fixtures/fileinfo/pdf_producers: one small PDF of three pages
# (squares, no text, so that no font is embedded) from each producer, with a
# title and an author as the producer writes them:
#   xdvipdfmx.pdf    XeLaTeX with hyperref (xdvipdfmx: a cross-reference stream
#                    whose dictionary writes "/Root", a line end, "1 0 R")
#   dvipdfmx.pdf     pLaTeX with hyperref, through dvipdfmx
#   pdftex.pdf       pdfLaTeX with hyperref (object streams)
#   reportlab.pdf    python3-reportlab's canvas
#   cairo.pdf        python3-cairo's PDF surface
#   ghostscript.pdf  ps2pdf of a PostScript file with a DOCINFO pdfmark
# The tests reshape them (qpdf and byte edits) and let pdfinfo and qpdf judge;
# none of these producers is needed to run them.
#
# Needs texlive-xetex, texlive-latex-base, texlive-lang-japanese,
# python3-reportlab, python3-cairo and ghostscript (not installed by
# tools/setup.sh). Run it again only to renew the files: the output is committed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/fixtures/fileinfo/pdf_producers
mkdir -p "$out"
for tool in xelatex platex dvipdfmx pdflatex ps2pdf /usr/bin/python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is needed" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SOURCE_DATE_EPOCH=1700000000 FORCE_SOURCE_DATE=1

tex() {  # engine class options title
  cat > "$tmp/doc.tex" <<TEX
\\documentclass$2
\\usepackage[$3pdftitle={$4},pdfauthor={Producer Author}]{hyperref}
\\pagestyle{empty}
\\begin{document}
\\rule{1cm}{1cm}\\newpage\\rule{1cm}{1cm}\\newpage\\rule{1cm}{1cm}
\\end{document}
TEX
  (cd "$tmp" && rm -f doc.pdf doc.dvi && "$1" -interaction=batchmode doc.tex >/dev/null)
}
tex xelatex '{article}' '' 'XeLaTeX title'
cp "$tmp/doc.pdf" "$out/xdvipdfmx.pdf"
tex platex '[dvipdfmx]{jarticle}' 'dvipdfmx,' 'pLaTeX title'
(cd "$tmp" && dvipdfmx -q doc.dvi)
cp "$tmp/doc.pdf" "$out/dvipdfmx.pdf"
tex pdflatex '{article}' '' 'pdfLaTeX title'
cp "$tmp/doc.pdf" "$out/pdftex.pdf"

/usr/bin/python3 - "$out" <<'PY'
import sys
out = sys.argv[1]
from reportlab.pdfgen import canvas
c = canvas.Canvas(out + "/reportlab.pdf", invariant=1)
c.setTitle("reportlab title")
c.setAuthor("Producer Author")
for i in range(3):
    c.rect(100, 100, 50, 50, fill=1)
    c.showPage()
c.save()
import cairo
s = cairo.PDFSurface(out + "/cairo.pdf", 200, 200)
s.set_metadata(cairo.PDFMetadata.TITLE, "cairo title")
s.set_metadata(cairo.PDFMetadata.AUTHOR, "Producer Author")
s.set_metadata(cairo.PDFMetadata.CREATE_DATE, "2023-11-14T22:13:20")
ctx = cairo.Context(s)
for i in range(3):
    ctx.rectangle(20, 20, 50, 50)
    ctx.fill()
    ctx.show_page()
s.finish()
PY

cat > "$tmp/doc.ps" <<'PS'
%!PS
[ /Title (Ghostscript title) /Author (Producer Author) /DOCINFO pdfmark
72 72 moveto 50 0 rlineto 0 50 rlineto closepath fill showpage
72 72 moveto 50 0 rlineto 0 50 rlineto closepath fill showpage
72 72 moveto 50 0 rlineto 0 50 rlineto closepath fill showpage
PS
(cd "$tmp" && ps2pdf doc.ps doc.pdf)
cp "$tmp/doc.pdf" "$out/ghostscript.pdf"
ls -l "$out"
