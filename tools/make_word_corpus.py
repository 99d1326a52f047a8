#!/usr/bin/env python3
"""Write a benchmark text of real words: dictionary text of ten languages.

The words come from the word lists of the Debian packages wamerican, wngerman,
wfrench, wspanish, witalian, wpolish, wukrainian, wbulgarian, wdutch and
wportuguese (/usr/share/dict; tools/setup.sh installs them). Each list is
shuffled with a fixed seed and the lists are interleaved, so that rank r is a
word of language r mod 10; ranks are drawn with Zipf weights 1 / (r + 1)^S over
a vocabulary of V words. The words stand in sentences: the first word of a
sentence capitalised, commas between words now and then, a full stop,
exclamation or question mark at the end, and a line break after some sentences.

The same arguments give the same bytes (seeded; no clock, no hash order).
With the defaults the text has about 200,000 different words once upper and
lower case are merged at 10 MB, 355,000 at 30 MB and 520,000 at 100 MB.

usage: make_word_corpus.py --mb N OUT            (N megabytes, 1 MB = 2^20 bytes)
       make_word_corpus.py --bytes N OUT
       make_word_corpus.py --mb N --stats OUT    (also prints the number of
                                                  different words, case merged)
"""
import argparse
import bisect
import itertools
import os
import random
import sys

DICT = '/usr/share/dict'
# (file, Debian package), in the order of the ranks.
LISTS = [
    ('american-english', 'wamerican'),
    ('ngerman', 'wngerman'),
    ('french', 'wfrench'),
    ('spanish', 'wspanish'),
    ('italian', 'witalian'),
    ('polish', 'wpolish'),
    ('ukrainian', 'wukrainian'),
    ('bulgarian', 'wbulgarian'),
    ('dutch', 'wdutch'),
    ('portuguese', 'wportuguese'),
]
SEED = 20260081
VOCABULARY = 580_000  # V: the words that can be drawn, all languages together
EXPONENT = 0.935       # S


def word_lists():
    """Each language's words (letters only, no doubles), shuffled with the seed."""
    out = []
    missing = [pkg for name, pkg in LISTS if not os.path.exists(os.path.join(DICT, name))]
    if missing:
        sys.exit('make_word_corpus.py: word lists missing; install the packages ' + ' '.join(missing) +
                 ' (tools/setup.sh does)')
    per_language = (VOCABULARY + len(LISTS) - 1) // len(LISTS)
    for k, (name, _) in enumerate(LISTS):
        with open(os.path.join(DICT, name), 'rb') as f:
            lines = f.read().split(b'\n')
        # The list shuffled with the seed and its first words taken (words with
        # characters other than letters left out).
        picked = []
        for i in random.Random(SEED + k).sample(range(len(lines)), min(len(lines), 2 * per_language)):
            w = lines[i].decode('utf-8').strip()
            if w.isalpha():
                picked.append(w)
                if len(picked) == per_language:
                    break
        out.append(picked)
    return out


def vocabulary():
    lists = word_lists()
    vocab = []
    for i in itertools.count():
        added = False
        for words in lists:
            if i < len(words):
                vocab.append(words[i])
                added = True
                if len(vocab) == VOCABULARY:
                    return vocab
        if not added:
            return vocab


def make(total_bytes):
    vocab = vocabulary()
    cum = list(itertools.accumulate((r + 1) ** -EXPONENT for r in range(len(vocab))))
    top = cum[-1]
    rng = random.Random(SEED)
    rnd = rng.random
    parts = []
    size = 0
    sentence = []
    while size < total_bytes:
        n = 4 + int(rnd() * 17)  # 4 to 20 words
        sentence = [vocab[bisect.bisect(cum, rnd() * top)] for _ in range(n)]
        first = sentence[0]
        sentence[0] = first[:1].upper() + first[1:]
        text = []
        for i, w in enumerate(sentence):
            text.append(w)
            if i + 1 < n:
                text.append(', ' if rnd() < 0.08 else ' ')
        u = rnd()
        text.append('. ' if u < 0.8 else '! ' if u < 0.88 else '? ')
        if rnd() < 0.15:
            text[-1] = text[-1][0] + '\n'
        s = ''.join(text).encode('utf-8')
        parts.append(s)
        size += len(s)
    data = b''.join(parts)[:total_bytes]
    # Not in the middle of a character: the text ends with a whole one.
    end = len(data)
    while end > 0 and (data[end - 1] & 0xC0) == 0x80:
        end -= 1
    if end > 0 and data[end - 1] >= 0xC0:
        lead = data[end - 1]
        need = 2 if lead < 0xE0 else 3 if lead < 0xF0 else 4
        if len(data) - (end - 1) < need:
            data = data[:end - 1]
    return data


def distinct_case_merged(data):
    import re
    return len({w.upper() for w in re.findall(r'[^\W\d_]+', data.decode('utf-8'))})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--mb', type=int)
    ap.add_argument('--bytes', type=int)
    ap.add_argument('--stats', action='store_true')
    ap.add_argument('out')
    a = ap.parse_args()
    total = a.bytes if a.bytes is not None else (a.mb or 10) << 20
    data = make(total)
    tmp = a.out + '.part'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, a.out)
    if a.stats:
        print(f'{len(data)} bytes, {distinct_case_merged(data)} different words (case merged)')


if __name__ == '__main__':
    main()
