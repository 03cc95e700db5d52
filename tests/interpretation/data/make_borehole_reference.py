#!/usr/bin/python3
"""Writes two borehole trajectories in the fixed-column layout (x in columns
49-60, y 61-72, z 73-82) and the points they resample to at profile
positions, computed independently with numpy: cumulative arc length over the
distinct points, interpolation inside the hole and straight continuation of
the end segments outside it. Run from this folder; the files are committed."""
import numpy as np


def line(i, x, y, z):
    text = f"{i:8d}{0:8.2f}{0:8.2f}{'':24}{x:12.3f}{y:12.3f}{z:10.3f}"
    assert len(text) == 82
    return text


def write_trajectory(name, points):
    with open(name, "w", newline="") as f:
        for i, (x, y, z) in enumerate(points, 1):
            f.write(line(i, x, y, z) + "\r\n")


def resample(points, k, m, start, inc, count):
    pts = np.array(points, dtype=float)
    keep = np.concatenate(([True], np.linalg.norm(np.diff(pts, axis=0), axis=1) > 0))
    pts = pts[keep]
    s = np.concatenate(([0.0], np.cumsum(np.linalg.norm(np.diff(pts, axis=0), axis=1))))
    e = np.round(m / inc) * inc
    first, last = np.float32(start - e), np.float32(start + (count - 1) * inc + e)
    n = k * (int(np.round((float(last) - float(first)) / inc)) + 1)
    p = float(first) + np.arange(n) * inc / k
    out = np.empty((n, 3))
    for c in range(3):
        out[:, c] = np.interp(p, s, pts[:, c])
        head = p < 0
        out[head, c] = pts[0, c] + p[head] * (pts[1, c] - pts[0, c]) / (s[1] - s[0])
        tail = p > s[-1]
        out[tail, c] = pts[-1, c] + (p[tail] - s[-1]) * (pts[-1, c] - pts[-2, c]) / (s[-1] - s[-2])
    return p, out


straight = [(100.0, 200.0, 50.0), (100.0, 210.0, 50.0)]
# A hole that bends twice and holds one point twice in the middle.
bent = [(0.0, 0.0, 0.0), (0.0, 3.0, -4.0), (0.0, 3.0, -4.0), (2.0, 3.0, -4.0), (2.0, 8.0, -16.0)]
write_trajectory("borehole_straight.trj", straight)
write_trajectory("borehole_bent.trj", bent)

cases = [
    ("borehole_straight.trj", straight, 2, 0.0, 0.0, 0.5, 10),
    ("borehole_bent.trj", bent, 1, 1.2, 0.0, 0.5, 40),
    ("borehole_bent.trj", bent, 3, 0.0, -1.5, 0.25, 60),
]
with open("borehole_reference.txt", "w", newline="") as f:
    for name, pts, k, m, start, inc, count in cases:
        p, out = resample(pts, k, m, start, inc, count)
        f.write(f"case {name} {k} {m} {start} {inc} {count} {len(p)}\n")
        for pi, (x, y, z) in zip(p, out):
            f.write(f"{pi:.9f} {x:.9f} {y:.9f} {z:.9f}\n")
