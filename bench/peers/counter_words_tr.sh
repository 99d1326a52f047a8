#!/bin/sh
# Word count peer: one word per line, sorted, counted.
tr -cs '[:alpha:]' '\n' < "$1" | sort | uniq -c > "$2"
