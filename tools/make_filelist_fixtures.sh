#!/bin/sh
# Makes the file list's import fixtures in tests/fixtures/filelist: a table of relative file
# names with every character a Linux name may hold (and HTML and DIF must escape), written
# by LibreOffice as ODS, XLSX, DIF and a web page from libreoffice_names_source.csv.
# Needs soffice (LibreOffice). Run from the repository's root.
set -e
dir=tests/fixtures/filelist
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$dir/libreoffice_names_source.csv" "$work/names.csv"
for ext in ods xlsx dif html; do
  (cd "$work" && HOME="$work" soffice --headless --infilter="CSV:44,34,76,1" --convert-to "$ext" names.csv >/dev/null)
  cp "$work/names.$ext" "$dir/libreoffice_names.$ext"
done
