#!/bin/sh
# Word count peer: one word per line, case folded, sorted, counted. The benchmarks run
# it under LC_ALL=C: tr and sort then work on bytes (letters are ASCII letters only).
tr -cs '[:alpha:]' '\n' < "$1" | tr A-Z a-z | sort | uniq -c > "$2"
