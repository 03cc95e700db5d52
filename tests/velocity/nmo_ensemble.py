#!/usr/bin/python3
# Writes one CMP ensemble for the velocity-analysis window: 48 traces at
# offsets 25 .. 1200 m, 4 ms samples, 25 Hz Ricker wavelets on
# t = sqrt(t0^2 + x^2 / vrms^2) of three flat reflectors, and the ensemble's
# own 1D model ROHDATA/CMP_0001.VEL (depths in metres, velocities in m/s).
# Usage: nmo_ensemble.py <project folder>; exit 77 when numpy is missing.
# The gather itself is `gather`, which the spectrum check uses with its own
# offsets, wavelet and velocities.
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)



def ricker(t, f=25.0):
    a = (np.pi * f * t) ** 2
    return (1 - 2 * a) * np.exp(-a)


def vrms_of(t0s, v_int):
    """RMS velocities down to each reflector from the interval velocities."""
    dts = np.diff(np.concatenate([[0.0], t0s]))
    return np.sqrt(np.cumsum(v_int ** 2 * dts) / t0s)


def gather(offsets, t0s, vrms, ns, dt, f):
    """Ricker wavelets on t = sqrt(t0^2 + x^2 / vrms^2), one row a trace;
    sample i (from 0) at i * dt."""
    t = np.arange(ns) * dt
    rows = []
    for x in offsets:
        trace = np.zeros(ns)
        for t0, v in zip(t0s, vrms):
            trace += ricker(t - np.sqrt(t0 ** 2 + x ** 2 / v ** 2), f)
        trace[np.abs(trace) < 1e-20] = 0.0
        rows.append(trace)
    return np.array(rows)


def main():
    project = sys.argv[1]
    dt = 0.004                                  # s
    ns = 401
    t0s = np.array([0.4, 0.8, 1.2])             # s, two-way
    v_int = np.array([1500.0, 2000.0, 2500.0])  # m/s above each reflector
    dts = np.diff(np.concatenate([[0.0], t0s]))
    vrms = vrms_of(t0s, v_int)
    offsets = np.arange(25.0, 1200.0 + 1, 25.0)
    traces = gather(offsets, t0s, vrms, ns, dt, 25.0)
    with open(os.path.join(project, 'gather.txt'), 'w') as out:
        out.write('%d %d\n' % (len(offsets), ns))
        for x, trace in zip(offsets, traces):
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


if __name__ == '__main__':
    main()
