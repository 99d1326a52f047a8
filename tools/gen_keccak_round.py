#!/usr/bin/env python3
"""Prints the written-out Keccak-f[1600] round of ZelHash64Funcs_SHA3.cpp and its
round constants, derived from the step definitions: rotation offsets from the
(t+1)(t+2)/2 walk, round constants from the rc linear feedback register."""

def offsets():
    r = {(0, 0): 0}
    x, y = 1, 0
    for t in range(24):
        r[(x, y)] = ((t + 1) * (t + 2) // 2) % 64
        x, y = y, (2 * x + 3 * y) % 5
    return r

def rc_bit(t):
    if t % 255 == 0:
        return 1
    R = [1, 0, 0, 0, 0, 0, 0, 0]
    for _ in range(t % 255):
        R = [0] + R
        for k in (0, 4, 5, 6):
            R[k] ^= R[8]
        R = R[:8]
    return R[0]

def round_constants():
    out = []
    for ir in range(24):
        v = 0
        for j in range(7):
            if rc_bit(j + 7 * ir):
                v |= 1 << ((1 << j) - 1)
        out.append(v)
    return out

def round_macro(r):
    """One round from the lanes A0..A24 into E0..E24, as a macro of ZelHash64Funcs_SHA3.cpp."""
    lines = []
    for x in range(5):
        lines.append("const uint64_t c%d = %s;" % (x, " ^ ".join("A##%d" % (x + 5 * y) for y in range(5))))
    for x in range(5):
        lines.append("const uint64_t d%d = c%d ^ std::rotl(c%d, 1);" % (x, (x - 1) % 5, (x + 1) % 5))
    # rho and pi into b, theta's D applied on the way; chi row by row right after
    # the five b of its row, so that only five of them live at a time; iota on lane 0.
    b = {}
    for x in range(5):
        for y in range(5):
            tx, ty = y, (2 * x + 3 * y) % 5
            rot = r[(x, y)]
            b[tx + 5 * ty] = ("std::rotl(A##%d ^ d%d, %d)" % (x + 5 * y, x, rot)) if rot else ("A##%d ^ d%d" % (x + 5 * y, x))
    for y in range(5):
        lines.append("{")
        for x in range(5):
            lines.append("  const uint64_t b%d = %s;" % (x, b[x + 5 * y]))
        for x in range(5):
            i = x + 5 * y
            lines.append("  E##%d = b%d ^ (~b%d & b%d)%s;" % (i, x, (x + 1) % 5, (x + 2) % 5, " ^ (rc)" if i == 0 else ""))
        lines.append("}")
    width = max(len(l) for l in lines) + 4
    out = ["#define LEXAVO_KECCAK_ROUND(A, E, rc)".ljust(width + 2) + "\\", "  {".ljust(width + 2) + "\\"]
    out += [("    " + l).ljust(width + 2) + "\\" for l in lines]
    out.append("  }")
    return "\n".join(out)

def main():
    r = offsets()
    print("// Round constants")
    rcs = round_constants()
    for i in range(0, 24, 4):
        print("    " + " ".join("0x%016XULL," % v for v in rcs[i:i + 4]))
    print(round_macro(r))

main()
