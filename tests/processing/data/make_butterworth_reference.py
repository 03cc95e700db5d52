#!/usr/bin/python3
"""Independent reference for the zero-phase Butterworth band-pass.

A 2048-sample trace at 0.1 ns carries 5, 150 and 600 MHz sines of unit
amplitude (sample i at time (i - 1) * dt). It is band-passed 50..250 MHz with
scipy's 10th-order Butterworth band-pass in second-order sections (the same
analog prototype and pre-warped bilinear transform as the filter under test,
which cascades the pole pairs as fourth-order sections), run forwards over
the trace plus 50 zero samples and then backwards from zero state.

Writes butterworth_reference.txt: one line "sample value" for every 8th
sample of 769..1280 (1-based), away from the ends where the filter rings.
Run with /usr/bin/python3 (Debian's numpy and scipy).
"""
import os

import numpy as np
from scipy import signal

N = 2048
DT_NS = 0.1
RUN_OUT = 50
LOW_MHZ, HIGH_MHZ = 50.0, 250.0
FREQS_MHZ = (5.0, 150.0, 600.0)
FIRST, LAST, STEP = 769, 1280, 8


def trace():
    t_us = np.arange(N) * DT_NS * 1e-3
    x = sum(np.sin(2 * np.pi * f * t_us) for f in FREQS_MHZ)
    # The trace buffers hold single-precision samples.
    return x.astype(np.float32).astype(np.float64)


def zero_phase(x):
    fs_mhz = 1.0 / (DT_NS * 1e-3)
    sos = signal.butter(10, [LOW_MHZ, HIGH_MHZ], btype="bandpass", fs=fs_mhz, output="sos")
    padded = np.concatenate([x, np.zeros(RUN_OUT)])
    forward = signal.sosfilt(sos, padded)
    return signal.sosfilt(sos, forward[::-1])[::-1]


def main():
    y = zero_phase(trace())
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "butterworth_reference.txt")
    with open(out, "w") as f:
        for i in range(FIRST, LAST + 1, STEP):
            f.write("%d %.9g\n" % (i, y[i - 1]))


if __name__ == "__main__":
    main()
