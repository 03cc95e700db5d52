#!/usr/bin/env python3
"""Reference for the instantaneous frequency the first-arrival picker uses.

A linear chirp from 100 to 300 MHz (512 samples, 0.1 ns) is turned into its
analytic signal with scipy.signal.hilbert; the frequency is the derivative of
the unwrapped phase over 2 pi (MHz for a time axis in microseconds), taken as
a magnitude and smoothed by a median over 11 samples. Writes one line per
sample: the sample value and the reference frequency.

Run with a Python that has numpy and scipy; the file it writes is committed,
so the tests never need scipy.
"""
import os
import sys

try:
    import numpy as np
    from scipy.signal import hilbert, medfilt
except ImportError:
    sys.exit("numpy and scipy are needed to regenerate the reference")

N = 512
DT_NS = 0.1
F0, F1 = 100.0, 300.0  # MHz

t_us = np.arange(N) * DT_NS * 1e-3
span = t_us[-1]
rate = (F1 - F0) / span
x = np.sin(2 * np.pi * (F0 * t_us + 0.5 * rate * t_us * t_us)).astype(np.float32)

phase = np.unwrap(np.angle(hilbert(x.astype(np.float64))))
freq = np.abs(np.gradient(phase, DT_NS * 1e-3)) / (2 * np.pi)
freq = medfilt(freq, 11)

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "autopick_frequency_reference.txt")
with open(out, "w") as f:
    f.write("# samples %d dt_ns %.3f: sample value, instantaneous frequency (MHz)\n" % (N, DT_NS))
    for v, fr in zip(x, freq):
        f.write("%.9g %.6f\n" % (v, fr))
