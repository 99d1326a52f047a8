#!/usr/bin/env python3
"""Counter peer: words, letters or trigrams of a UTF-8 text with collections.Counter.

usage: counter_python.py words|letters|trigrams TEXTFILE EXCLUDEFILE OUTFILE
Letters and trigrams use the same characters as the program: code 33 and
above, not in the exclude list; trigrams are windows inside runs of them.
"""
import collections
import re
import sys

mode, path, exclude_path, out_path = sys.argv[1:5]
text = open(path, encoding='utf-8', newline='').read()
excl = open(exclude_path, encoding='utf-8').read()
if mode == 'words':
    cnt = collections.Counter(re.findall(r'[^\W\d_]+', text))
else:
    invalid = '[' + re.escape(''.join(chr(c) for c in range(33)) + excl) + ']+'
    runs = re.split(invalid, text)
    if mode == 'letters':
        cnt = collections.Counter()
        for r in runs:
            cnt.update(r)
    else:
        cnt = collections.Counter(r[i:i + 3] for r in runs for i in range(len(r) - 2))
with open(out_path, 'w', encoding='utf-8') as f:
    for k, v in cnt.items():
        f.write('%d\t%s\n' % (v, k))
