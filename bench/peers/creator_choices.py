#!/usr/bin/env python3
"""Peer of the word creator benchmark: builds N words of a random length between
MIN and MAX syllables with random.choices over a weighted syllable list.

Usage: creator_choices.py LISTFILE N MIN MAX [rules]
LISTFILE holds lines "frequency syllable". Prints the seconds spent building the
words (interpreter start and file reading excluded) and the output size.
With "rules", the program's default readability rules hold: after a vowel the next
syllable begins with a consonant and after a consonant with a vowel (a syllable is
drawn again until it fits); where neither the word's end nor the syllable's
beginning is one of them, anything goes.
"""
import itertools
import random
import sys
import time


def main():
    path, n, lo, hi = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    rules = len(sys.argv) > 5 and sys.argv[5] == "rules"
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
    if not rules:
        words = [''.join(choices(syllables, cum_weights=cum, k=randint(lo, hi))) for _ in range(n)]
    else:
        vowels = set("AEIOUÄÖÜ")
        consonants = set("BCDFGHJKLMNPQRSTVWXYZß")

        def fits(last, first):
            if last in vowels:
                if first in consonants:
                    return True
            elif last in consonants:
                if first in vowels:
                    return True
            return not ((last in vowels or last in consonants) and (first in vowels or first in consonants))

        words = []
        for _ in range(n):
            word = choices(syllables, cum_weights=cum)[0]
            for _ in range(randint(lo, hi) - 1):
                while True:
                    s = choices(syllables, cum_weights=cum)[0]
                    if fits(word[-1], s[0]):
                        break
                word += s
            words.append(word)
    text = "\r\n".join(words)
    elapsed = time.perf_counter() - start
    print(f"{elapsed:.6f} {len(text)}")


if __name__ == "__main__":
    main()
