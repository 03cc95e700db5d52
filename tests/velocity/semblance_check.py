#!/usr/bin/python3
# The independent check of the velocity spectrum: a 96-trace CMP gather
# (offsets 50 .. 2425 m, 4 ms, 1001 samples, 40 Hz Ricker) of three flat
# reflectors with interval velocities 1800, 2400 and 3200 m/s, made by the
# gather generator of nmo_ensemble.py, and its semblance computed straight
# from the formula (sums over the traces along each hyperbola, then over
# the window, no sliding), velocities 1500 .. 3500 m/s in steps of 50,
# window 5 samples. Times in ms and velocities in m/ms, as the program
# works on ms data.
# Writes gather.txt (count, samples, then per trace its offset and samples,
# float32 values exactly), expected.txt (t0 in ms and v_rms in m/s per
# reflector) and semblance.txt (one line per velocity).
# Usage: semblance_check.py <folder>; exit 77 when numpy is missing.
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nmo_ensemble  # noqa: E402

folder = sys.argv[1]
dt_s = 0.004
ns = 1001
t0s = np.array([0.6, 1.2, 2.0])
v_int = np.array([1800.0, 2400.0, 3200.0])
vrms = nmo_ensemble.vrms_of(t0s, v_int)
offsets = np.arange(50.0, 2425.0 + 1, 25.0)
traces = nmo_ensemble.gather(offsets, t0s, vrms, ns, dt_s, 40.0).astype(np.float32)

with open(os.path.join(folder, 'gather.txt'), 'w') as out:
    out.write('%d %d\n' % (len(offsets), ns))
    for x, trace in zip(offsets, traces):
        out.write('%.6f ' % x + ' '.join('%.9g' % s for s in trace) + '\n')
with open(os.path.join(folder, 'expected.txt'), 'w') as out:
    for t0, v in zip(t0s, vrms):
        out.write('%.6f %.6f\n' % (t0 * 1000, v))

dt = 4.0           # ms
start = 0.0
n = 5
data = np.zeros((len(offsets), ns + 1))
data[:, 1:] = traces.astype(np.float64)
M = len(offsets)
rows = []
for vd in np.arange(1500.0, 3500.0 + 1, 50.0):
    v = vd / 1000.0                                       # m/ms
    sem = np.zeros(ns + 1)
    num = np.zeros(ns + 1)
    den = np.zeros(ns + 1)
    s = np.arange(1, ns + 1)
    for j in range(1, n + 1):
        t0 = np.maximum(start + (s + j - n // 2) * dt, 0.0)
        h = offsets[:, None]
        t2 = np.where(t0 > 0, t0 ** 2 + h ** 2 / v ** 2, t0 ** 2)
        t = np.sqrt(np.maximum(t2, 0))
        idx = np.rint((t - start) / dt).astype(np.int64)
        ok = (np.abs(t / dt) < 1e6) & (idx >= 1) & (idx <= ns)
        a = np.where(ok, np.take_along_axis(data, np.clip(idx, 0, ns), axis=1), 0.0)
        sa = a.sum(axis=0)
        sa2 = (a * a).sum(axis=0)
        num[1:] += sa ** 2
        den[1:] += sa2
    sem[1:] = np.where(den[1:] > 0, num[1:] / np.where(den[1:] > 0, den[1:], 1) / M, 0.0)
    rows.append(sem[1:])
with open(os.path.join(folder, 'semblance.txt'), 'w') as out:
    for r in rows:
        out.write(' '.join('%.9g' % x for x in r) + '\n')
