#!/usr/bin/python3
# Writes one CMP ensemble for the velocity-analysis window: 48 traces at
# offsets 25 .. 1200 m, 4 ms samples, 25 Hz Ricker wavelets on
# t = sqrt(t0^2 + x^2 / vrms^2) of three flat reflectors, and the ensemble's
# own 1D model ROHDATA/CMP_0001.VEL (depths in metres, velocities in m/s).
# Usage: nmo_ensemble.py <project folder>; exit 77 when numpy is missing.
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

project = sys.argv[1]
dt = 0.004                                  # s
ns = 401
t0s = np.array([0.4, 0.8, 1.2])             # s, two-way
v_int = np.array([1500.0, 2000.0, 2500.0])  # m/s above each reflector
dts = np.diff(np.concatenate([[0.0], t0s]))
vrms = np.sqrt(np.cumsum(v_int ** 2 * dts) / t0s)
offsets = np.arange(25.0, 1200.0 + 1, 25.0)


def ricker(t, f=25.0):
    a = (np.pi * f * t) ** 2
    return (1 - 2 * a) * np.exp(-a)


t = np.arange(ns) * dt
with open(os.path.join(project, 'gather.txt'), 'w') as out:
    out.write('%d %d\n' % (len(offsets), ns))
    for x in offsets:
        trace = np.zeros(ns)
        for t0, v in zip(t0s, vrms):
            trace += ricker(t - np.sqrt(t0 ** 2 + x ** 2 / v ** 2))
        trace[np.abs(trace) < 1e-20] = 0.0
        out.write('%.6f ' % x + ' '.join('%.7g' % s for s in trace) + '\n')
with open(os.path.join(project, 'expected.txt'), 'w') as out:
    for t0, v in zip(t0s, vrms):
        # t0 in ms, vrms, the zero-offset amplitude of the event
        out.write('%.6f %.6f %.7g\n' % (t0 * 1000, v, ricker(0.0)))

depths = np.concatenate([[0.0], np.cumsum(v_int * dts / 2)])
rows = []
for h, v in enumerate(v_int):
    rows += [(depths[h], v), (depths[h + 1], v)]
rows += [(depths[-1], 3000.0), (3000.0, 3000.0)]
with open(os.path.join(project, 'ROHDATA', 'CMP_0001.VEL'), 'w') as out:
    out.write('three layers\nsynthetic\n0.0000 0\n')
    out.write(''.join('%.4f %.4f\n' % r for r in rows))
