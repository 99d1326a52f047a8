#!/usr/bin/env python3
"""Prints the MD2 substitution table as C++ initialiser rows.

The table is the permutation of 0..255 that the MD2 design derives from the
decimal digits of pi: starting from the identity, for i = 2 .. 256 the entry i-1
is exchanged with a position j < i drawn from the digits (one, two or three
digits at a time, redrawn when the draw would be biased).
"""


def pi_digits(count):
    # Machin's formula in integer arithmetic with guard digits.
    guard = 10
    scale = 10 ** (count + guard)

    def arctan_inv(x):
        total, term, n, sign = 0, scale // x, 1, 1
        while term:
            total += sign * (term // n)
            term //= x * x
            n += 2
            sign = -sign
        return total

    pi = 4 * (4 * arctan_inv(5) - arctan_inv(239))
    return [int(c) for c in str(pi)[:count]]


def md2_table():
    digits = iter(pi_digits(2000))

    def draw(n):
        while True:
            x, y = next(digits), 10
            if n > 10:
                x, y = x * 10 + next(digits), 100
            if n > 100:
                x, y = x * 10 + next(digits), 1000
            if x < n * (y // n):
                return x % n

    s = list(range(256))
    for i in range(2, 257):
        j = draw(i)
        s[j], s[i - 1] = s[i - 1], s[j]
    return s


if __name__ == "__main__":
    t = md2_table()
    for row in range(0, 256, 16):
        print("    " + ", ".join(str(v) for v in t[row:row + 16]) + ",")
