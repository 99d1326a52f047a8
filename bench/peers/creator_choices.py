#!/usr/bin/env python3
"""Peer of the word creator benchmark: builds N words of a random length between
MIN and MAX syllables with random.choices over a weighted syllable list.

Usage: creator_choices.py LISTFILE N MIN MAX
LISTFILE holds lines "frequency syllable". Prints the seconds spent building the
words (interpreter start and file reading excluded) and the output size.
"""
import itertools
import random
import sys
import time


def main():
    path, n, lo, hi = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    syllables, weights = [], []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            freqText, _, syl = line.partition(" ")
            if syl:
                syllables.append(syl)
                weights.append(int(freqText))
    cum = list(itertools.accumulate(weights))
    random.seed(1)
    start = time.perf_counter()
    choices = random.choices
    randint = random.randint
    words = [''.join(choices(syllables, cum_weights=cum, k=randint(lo, hi))) for _ in range(n)]
    text = "\r\n".join(words)
    elapsed = time.perf_counter() - start
    print(f"{elapsed:.6f} {len(text)}")


if __name__ == "__main__":
    main()
