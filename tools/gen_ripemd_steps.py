#!/usr/bin/env python3
"""Prints the written-out compression steps of the RIPEMD family for
src/hash/ZelHash64Funcs_RIPEMD.cpp (word orders and shifts of the published
designs; the C++ source holds the steps, no tables at run time)."""
import sys

R = [list(range(16)),
     [7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8],
     [3, 10, 14, 4, 9, 15, 8, 1, 2, 7, 0, 6, 13, 11, 5, 12],
     [1, 9, 11, 10, 0, 8, 12, 4, 13, 3, 7, 15, 14, 5, 6, 2],
     [4, 0, 5, 9, 7, 12, 2, 10, 14, 1, 3, 8, 11, 6, 15, 13]]
RP = [[5, 14, 7, 0, 9, 2, 11, 4, 13, 6, 15, 8, 1, 10, 3, 12],
      [6, 11, 3, 7, 0, 13, 5, 10, 14, 15, 8, 12, 4, 9, 1, 2],
      [15, 5, 1, 3, 7, 14, 6, 9, 11, 8, 12, 2, 10, 0, 4, 13],
      [8, 6, 4, 1, 3, 11, 15, 0, 5, 12, 2, 13, 9, 7, 10, 14],
      [12, 15, 10, 4, 1, 5, 8, 7, 6, 2, 13, 14, 0, 3, 9, 11]]
S = [[11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8],
     [7, 6, 8, 13, 11, 9, 7, 15, 7, 12, 15, 9, 11, 7, 13, 12],
     [11, 13, 6, 7, 14, 9, 13, 15, 14, 8, 13, 6, 5, 12, 7, 5],
     [11, 12, 14, 15, 14, 15, 9, 8, 9, 14, 5, 6, 8, 6, 5, 12],
     [9, 15, 5, 11, 6, 8, 13, 12, 5, 12, 13, 14, 11, 8, 5, 6]]
SP = [[8, 9, 9, 11, 13, 15, 15, 5, 7, 7, 8, 11, 14, 14, 12, 6],
      [9, 13, 15, 7, 12, 8, 9, 11, 7, 7, 12, 7, 6, 15, 13, 11],
      [9, 7, 15, 11, 8, 6, 6, 14, 12, 13, 5, 14, 13, 13, 7, 5],
      [15, 5, 8, 11, 14, 14, 6, 14, 6, 9, 12, 9, 12, 5, 15, 8],
      [8, 5, 12, 9, 12, 5, 14, 6, 8, 13, 6, 5, 15, 13, 11, 11]]
# RIPEMD of the RIPE project: rounds 2 and 3 of its own.
R0 = [list(range(16)),
      [7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 14, 2, 11, 8],
      [3, 10, 2, 4, 9, 15, 8, 1, 14, 7, 0, 6, 11, 13, 5, 12]]
S0 = [[11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8],
      [7, 6, 8, 13, 11, 9, 7, 15, 7, 12, 15, 9, 7, 11, 13, 12],
      [11, 13, 14, 7, 14, 9, 13, 15, 6, 8, 13, 6, 12, 5, 7, 5]]

K = ["0x00000000", "0x5A827999", "0x6ED9EBA1", "0x8F1BBCDC", "0xA953FD4E"]
K160P = ["0x50A28BE6", "0x5C4DD124", "0x6D703EF3", "0x7A6D76E9", "0x00000000"]
K128P = ["0x50A28BE6", "0x5C4DD124", "0x6D703EF3", "0x00000000"]
K0P = ["0x50A28BE6", "0x00000000", "0x5C4DD124"]


def step(n, func, regs, word, const, shift):
    if n == 4:
        a, b, c, d = regs
        return (f"  RMD4_STEP({func}, {a}, {b}, {c}, {d}, x[{word}], {const}, {shift});", [d, a, b, c])
    a, b, c, d, e = regs
    return (f"  RMD5_STEP({func}, {a}, {b}, {c}, {d}, {e}, x[{word}], {const}, {shift});", [e, a, b, c, d])


def lines(n, rounds, left, right, swaps):
    """Both lines, one step of each in turn, so that the two independent chains
    overlap in the processor. swaps: the register exchanged after each round
    (named as the variable that holds it then), or None."""
    regs = {"l": list(left), "r": list(right)}
    out = []
    for rnd in range(rounds):
        for i in range(16):
            for line, (funcs, words, shifts, consts) in (("l", left_params), ("r", right_params)):
                text, regs[line] = step(n, funcs[rnd], regs[line], words[rnd][i], consts[rnd], shifts[rnd][i])
                out.append(text)
        out.append("")
        if swaps:
            v = swaps[rnd]
            out.append(f"  if constexpr (Exchange) std::swap({v}, {v}{v});")
            out.append("")
    return out


if __name__ == "__main__":
    kind = sys.argv[1]
    F = ["RMD_F1", "RMD_F2", "RMD_F3", "RMD_F4", "RMD_F5"]
    if kind == "ripemd":
        n, rounds = 4, 3
        left_params = (["HashChoose", "HashMajority", "HashParity"], R0, S0, K[:3])
        right_params = (["HashChoose", "HashMajority", "HashParity"], R0, S0, K0P)
        swaps = None
    else:
        # "128" also serves RIPEMD-256 and "160" RIPEMD-320: those exchange one
        # register between the lines after each round (Exchange true); with five
        # registers the variable names move on by one a round.
        n = 4 if kind == "128" else 5
        rounds = n
        left_params = (F[:n], R, S, K)
        right_params = (list(reversed(F[:n])), RP, SP, K128P if n == 4 else K160P)
        swaps = ["a", "b", "c", "d", "e"][:n]
    left = ["a", "b", "c", "d", "e"][:n]
    right = ["aa", "bb", "cc", "dd", "ee"][:n]
    print("\n".join(lines(n, rounds, left, right, swaps)))
