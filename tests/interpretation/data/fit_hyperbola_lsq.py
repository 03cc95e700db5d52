#!/usr/bin/python3
"""Independent least-squares fit of a reflection hyperbola.

Reads lines "offset two-way-time" from the file named by the first argument
and fits t^2 = t0^2 + x^2 / v^2 with scipy.optimize.least_squares on the
residuals in t^2. Prints "v t0". Exits with 77 when scipy is not available,
so that the calling test can skip.
"""
import sys

try:
    import numpy as np
    from scipy.optimize import least_squares
except ImportError:
    sys.exit(77)


def main():
    data = np.loadtxt(sys.argv[1], ndmin=2)
    x, t = data[:, 0], data[:, 1]

    def residuals(p):
        v, t0 = p
        return t0 * t0 + (x / v) ** 2 - t * t

    start = [np.ptp(x) / max(np.ptp(t), 1e-9), max(t.min(), 1e-6)]
    fit = least_squares(residuals, start, bounds=([1e-6, 0.0], [np.inf, np.inf]))
    print("%.9g %.9g" % (fit.x[0], fit.x[1]))


if __name__ == "__main__":
    main()
