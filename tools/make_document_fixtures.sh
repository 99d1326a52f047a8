#!/usr/bin/env bash
# Makes the small sample documents of tests/fixtures/fileinfo/documents and
# writes manifest.tsv with what independent readers say of each:
#   PDF written by hand (tools/make_pdf_fixture.py: classic table, cross-reference
#   stream, incremental update, XMP, pdfTeX-style object streams), rewritten by
#   qpdf (classic table without object streams, linearized; the LibreOffice PDF
#   with object streams, and encrypted with an empty user password by RC4 40 and
#   128 bits, AES 128 and 256 bits, AES 256 with object streams, and once with a
#   user password) and converted by LibreOffice (plain, and encrypted with an
#   owner password only): pdfinfo (with the user password where there is one,
#   as "pdfinfo-upw"), and exiftool -XMP:all for the XMP values
#   DOCX, ODT, RTF and EPUB converted by LibreOffice from one HTML page with
#   known metadata, and that page itself: exiftool (it needs Archive::Zip for
#   the packages)
#   an RTF converted by LibreOffice from a page whose title and keywords lie
#   outside Windows-1252 (escapes \u and \'hh, escaped braces and backslash):
#   LibreOffice itself, reading it back into HTML ("libreoffice"), and exiftool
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
(cd "$tmp" && HOME="$tmp" soffice --headless --convert-to \
  'pdf:writer_pdf_Export:{"RestrictPermissions":{"type":"boolean","value":"true"},"PermissionPassword":{"type":"string","value":"owner"}}' \
  --outdir "$tmp/enc" lo_title.html >/dev/null 2>&1)
cp "$tmp/enc/lo_title.pdf" "$out/libreoffice_encrypted.pdf"

python3 tools/make_pdf_fixture.py objstm "$out/objstm.pdf"
lopdf="$out/libreoffice.pdf"
qpdf --object-streams=generate "$lopdf" "$out/libreoffice_objstm.pdf"
qpdf --allow-weak-crypto --encrypt "" owner 40 -- "$lopdf" "$out/encrypted_rc4_40.pdf"
qpdf --allow-weak-crypto --encrypt "" owner 128 --use-aes=n -- "$lopdf" "$out/encrypted_rc4_128.pdf"
qpdf --encrypt "" owner 128 --use-aes=y -- "$lopdf" "$out/encrypted_aes_128.pdf"
qpdf --encrypt "" owner 256 -- "$lopdf" "$out/encrypted_aes_256.pdf"
qpdf --object-streams=generate --encrypt "" owner 256 -- "$lopdf" "$out/encrypted_aes_256_objstm.pdf"
qpdf --encrypt user owner 256 -- "$lopdf" "$out/encrypted_user_password.pdf"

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
cat > "$tmp/unicode.html" <<'HTML'
<html><head><meta charset="utf-8"><title>Über Café – 日本 {x} a\b</title>
<meta name="keywords" content="naïve, ÿ"></head><body><p>Text.</p></body></html>
HTML
lo odt:writer8 "$tmp/unicode.html"
lo "rtf:Rich Text Format" "$tmp/out/unicode.odt"
cp "$tmp/out/unicode.rtf" "$out/libreoffice_unicode.rtf"
lo "html:HTML (StarWriter)" "$PWD/$out/libreoffice_unicode.rtf"

manifest="$out/manifest.tsv"
: > "$manifest"
for f in "$out"/*.pdf; do
  name=$(basename "$f")
  judge=pdfinfo
  args=()
  if [ "$name" = encrypted_user_password.pdf ]; then judge=pdfinfo-upw; args=(-upw user); fi
  pdfinfo "${args[@]}" "$f" | while IFS= read -r line; do
    key=${line%%:*}
    value=$(printf '%s' "${line#*:}" | sed -e 's/^ *//' -e 's/ *$//')
    case "$key" in
      Title|Author|Creator|Producer|Pages|"PDF version") printf '%s\t%s\t%s\t%s\n' "$name" "$judge" "$key" "$value" >> "$manifest" ;;
    esac
  done
done
for name in xmp.pdf objstm.pdf; do
  exiftool -s -s -XMP:all "$out/$name" | while IFS= read -r line; do
    key=${line%%:*}
    value=${line#*: }
    printf '%s\texiftool\t%s\t%s\n' "$name" "$key" "$value" >> "$manifest"
  done
done
back="$tmp/out/libreoffice_unicode.html"
printf '%s\tlibreoffice\tTitle\t%s\n' libreoffice_unicode.rtf "$(sed -n 's:.*<title>\(.*\)</title>.*:\1:p' "$back")" >> "$manifest"
printf '%s\tlibreoffice\tKeywords\t%s\n' libreoffice_unicode.rtf \
  "$(sed -n 's:.*<meta name="keywords" content="\([^"]*\)".*:\1:p' "$back")" >> "$manifest"
for f in "$out"/libreoffice.odt "$out"/libreoffice.docx "$out"/libreoffice.rtf "$out"/libreoffice_unicode.rtf "$out"/libreoffice.epub "$out"/page.html; do
  exiftool -s -s "$f" | while IFS= read -r line; do
    key=${line%%:*}
    key=${key%% *}
    value=${line#*: }
    printf '%s\texiftool\t%s\t%s\n' "$(basename "$f")" "$key" "$value" >> "$manifest"
  done
done
