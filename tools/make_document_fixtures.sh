#!/usr/bin/env bash
# Makes the small sample documents of tests/fixtures/fileinfo/documents and
# writes manifest.tsv with what independent readers say of each:
#   PDF written by hand (tools/make_pdf_fixture.py: classic table, cross-reference
#   stream, incremental update, XMP), rewritten by qpdf (classic table without
#   object streams, linearized) and converted by LibreOffice: pdfinfo, and
#   exiftool -XMP:all for the XMP values
#   DOCX, ODT, RTF and EPUB converted by LibreOffice from one HTML page with
#   known metadata, and that page itself: exiftool (it needs Archive::Zip for
#   the packages)
# manifest.tsv, one value a line: file<TAB>judge<TAB>key<TAB>value.
#
# Run it again only to renew the files: the output is committed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/fixtures/fileinfo/documents
mkdir -p "$out"
for tool in python3 qpdf pdfinfo exiftool soffice; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is needed" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rm -f "$out"/*

for kind in classic xrefstream update xmp; do
  python3 tools/make_pdf_fixture.py "$kind" "$out/$kind.pdf"
done
qpdf --object-streams=disable "$out/classic.pdf" "$out/qpdf_classic.pdf"
qpdf --object-streams=disable --linearize "$out/classic.pdf" "$out/qpdf_linearized.pdf"

cat > "$tmp/lo_title.html" <<'HTML'
<html><head><title>LibreOffice Title</title><meta name="author" content="Lo Author"></head>
<body><p>One page of text.</p></body></html>
HTML
(cd "$tmp" && HOME="$tmp" soffice --headless --convert-to pdf:writer_pdf_Export lo_title.html >/dev/null 2>&1)
cp "$tmp/lo_title.pdf" "$out/libreoffice.pdf"

# Word-processor files: the page goes to ODT first, then to the other formats
# with their export filters named (an HTML source keeps Writer/Web otherwise).
cat > "$out/page.html" <<'HTML'
<html lang="en"><head><title>LibreOffice Title</title><meta name="author" content="Lo Author">
<meta name="keywords" content="k1, k2"></head>
<body><p>One page of text with seven words here.</p></body></html>
HTML
lo() { (cd "$tmp" && HOME="$tmp" soffice --headless --convert-to "$1" --outdir "$tmp/out" "$2" >/dev/null 2>&1); }
lo odt:writer8 "$PWD/$out/page.html"
lo "docx:MS Word 2007 XML" "$tmp/out/page.odt"
lo "rtf:Rich Text Format" "$tmp/out/page.odt"
lo epub:EPUB "$PWD/$out/page.html"
for ext in odt docx rtf epub; do cp "$tmp/out/page.$ext" "$out/libreoffice.$ext"; done

manifest="$out/manifest.tsv"
: > "$manifest"
for f in "$out"/*.pdf; do
  name=$(basename "$f")
  pdfinfo "$f" | while IFS= read -r line; do
    key=${line%%:*}
    value=$(printf '%s' "${line#*:}" | sed -e 's/^ *//' -e 's/ *$//')
    case "$key" in
      Title|Author|Creator|Producer|Pages|"PDF version") printf '%s\tpdfinfo\t%s\t%s\n' "$name" "$key" "$value" >> "$manifest" ;;
    esac
  done
done
exiftool -s -s -XMP:all "$out/xmp.pdf" | while IFS= read -r line; do
  key=${line%%:*}
  value=${line#*: }
  printf '%s\texiftool\t%s\t%s\n' xmp.pdf "$key" "$value" >> "$manifest"
done
for f in "$out"/libreoffice.odt "$out"/libreoffice.docx "$out"/libreoffice.rtf "$out"/libreoffice.epub "$out"/page.html; do
  exiftool -s -s "$f" | while IFS= read -r line; do
    key=${line%%:*}
    key=${key%% *}
    value=${line#*: }
    printf '%s\texiftool\t%s\t%s\n' "$(basename "$f")" "$key" "$value" >> "$manifest"
  done
done
