#!/usr/bin/env python3
"""Prints the Whirlpool S-box of ZelHash64Funcs_GostWhirlpool.cpp, built as the
final design describes it: the mini-boxes E, its inverse and R arranged in the
three-layer structure on the two 4-bit halves of the input byte."""

E = [0x1, 0xB, 0x9, 0xC, 0xD, 0x6, 0xF, 0x3, 0xE, 0x8, 0x7, 0x4, 0xA, 0x2, 0x5, 0x0]
R = [0x7, 0xC, 0xB, 0xD, 0xE, 0x4, 0x9, 0xF, 0x6, 0x3, 0x8, 0xA, 0x2, 0x5, 0x1, 0x0]
EI = [E.index(i) for i in range(16)]


def sbox(u):
    a, b = E[u >> 4], EI[u & 15]
    r = R[a ^ b]
    return (E[a ^ r] << 4) | EI[b ^ r]


S = [sbox(u) for u in range(256)]
assert sorted(S) == list(range(256))
for i in range(0, 256, 16):
    print("    " + " ".join("0x%02X," % v for v in S[i:i + 16]))
