#!/usr/bin/python3
"""Writes StandardPalettes.fil: the palette file the program must write when
PALETTE.FIL is missing, built here independently from the control colours of
the six standard palettes (single-precision interpolation, halves to even)."""
import numpy as np

RAINBOW1 = [(10, 10, 42), (10, 10, 42), (10, 10, 63), (0, 42, 63), (0, 42, 21), (0, 63, 21),
            (42, 63, 21), (63, 63, 0), (63, 42, 0), (63, 42, 42), (63, 21, 21), (63, 0, 0),
            (63, 21, 63), (63, 0, 42), (42, 0, 42), (42, 0, 63), (42, 0, 63)]
RAINBOW2 = [(0, 0, 30), (0, 0, 40), (0, 0, 55), (10, 20, 60), (0, 30, 0), (0, 40, 0),
            (20, 50, 0), (40, 50, 5), (60, 60, 10), (60, 50, 10), (60, 30, 20), (60, 15, 0),
            (60, 0, 10), (60, 0, 40), (60, 0, 60), (50, 0, 50), (40, 0, 40)]
BLUE_END = [(0, 0, 40), (0, 0, 50), (5, 10, 55), (10, 20, 60)]
RED_END = [(60, 0, 60), (50, 0, 50), (40, 0, 40), (30, 0, 30)]


def gray2(j):
    return 8 * j if j <= 8 else 128 - 8 * j


def control(slot):
    if slot == 1:
        return RAINBOW1
    if slot == 2:
        return RAINBOW2
    if slot == 3:
        return [(4 * j,) * 3 for j in range(17)]
    if slot == 4:
        return [(gray2(j),) * 3 for j in range(17)]
    if slot == 5:
        return [((64 - 8 * j) if j <= 8 else (8 * j - 64),) * 3 for j in range(17)]
    return [BLUE_END[j] if j <= 3 else RED_END[j - 13] if j >= 13 else (gray2(j),) * 3
            for j in range(17)]


def ramp(values):
    out = [255] * 129
    for j, c in enumerate(values):
        out[8 * j] = 4 * c
    for j in range(1, 17):
        lo, hi = np.float32(4 * values[j - 1]), np.float32(4 * values[j])
        for k in range(1, 8):
            v = (hi - lo) * np.float32(k) / np.float32(8) + lo
            v = np.float32(min(max(v, np.float32(0)), np.float32(255)))
            out[8 * (j - 1) + k] = int(np.rint(v))
    return [min(max(e, 0), 255) for e in out]


NAMES = ["Rainbow1", "Rainbow2", "Gray1", "Gray2", "Gray3", "BlueGrayRed"]
lines = []
for slot in range(1, 7):
    c = control(slot)
    r, g, b = (ramp([col[ch] for col in c]) for ch in range(3))
    lines += [NAMES[slot - 1], str(slot)]
    lines += ["%4d%4d%4d" % (r[i], g[i], b[i]) for i in range(129)]
with open("StandardPalettes.fil", "wb") as f:
    f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
