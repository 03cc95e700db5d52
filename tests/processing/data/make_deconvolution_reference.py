#!/usr/bin/python3
"""Independent reference values for the Wiener-filter routines.

- A symmetric Toeplitz system of order 6 (the autocorrelation of a short
  random sequence, a random right-hand side) solved by
  scipy.linalg.solve_toeplitz, and its prediction-error operator (the
  solution for the unit vector, scaled to a leading 1).
- An optimum-lag shaping filter: input wavelet B (5 samples), desired
  wavelet D (3 samples), filter length 4. For every trial lag l = 1..10 the
  desired output has D's last value at sample l; the least-squares filter
  over the actual output (LA + LB - 1 samples) and its normalised error
  (energy of D - filter . cross-correlation) / energy of D are computed with
  numpy's least squares (not through the normal equations).
- The normalised autocorrelation of a 20-sample window, summed directly
  (numpy.correlate) and through a 64-point FFT whose zero and Nyquist
  frequencies are cleared.

Writes deconvolution_reference.txt: one line per array, "name v1 v2 ...".
Run with /usr/bin/python3 (Debian's numpy and scipy).
"""
import os

import numpy as np
from scipy.linalg import solve_toeplitz

rng = np.random.RandomState(1234)
rows = {}

seq = rng.uniform(-1, 1, 12)
r = np.array([np.dot(seq[: len(seq) - k], seq[k:]) for k in range(6)])
g = rng.uniform(-1, 1, 6)
rows["levinson_r"] = r
rows["levinson_g"] = g
rows["levinson_f"] = solve_toeplitz(r, g)
e1 = np.zeros(6)
e1[0] = 1
a = solve_toeplitz(r, e1)
rows["levinson_a"] = a / a[0]

B = np.array([1.0, -0.6, 0.25, 0.1, -0.05])
D = np.array([0.5, 1.0, -0.3])
LA, LB, LD = 4, len(B), len(D)
LC = LA + LB - 1
lag_count = LA + LB + LD - 2
conv = np.zeros((LC, LA))  # actual output = conv @ A
for k in range(LA):
    conv[k : k + LB, k] = B
DD = float(np.dot(D, D))
errors, filters = [], []
for lag in range(1, lag_count + 1):
    t = np.zeros(lag_count + 1)
    for m in range(1, LD + 1):
        p = lag - LD + m
        if 1 <= p <= lag_count + 1:
            t[p - 1] = D[m - 1]
    target = t[:LC]
    A, *_ = np.linalg.lstsq(conv, target, rcond=None)
    residual = target - conv @ A
    # Error over the whole desired output: the part beyond the actual
    # output and the part of D that fell before sample 1 count too.
    err = (float(np.dot(residual, residual)) + float(np.dot(t[LC:], t[LC:])) + (DD - float(np.dot(t, t)))) / DD
    errors.append(err)
    filters.append(A)
best = int(np.argmin(errors))
rows["shaping_B"] = B
rows["shaping_D"] = D
rows["shaping_errors"] = np.array(errors)
rows["shaping_best_lag"] = np.array([best + 1.0])
rows["shaping_A"] = filters[best]

w = rng.uniform(-1, 1, 20) + 0.3
c = np.correlate(w, w, "full")[len(w) - 1 :]
rows["autocorr_window"] = w
rows["autocorr_direct"] = c / c[0]
n = 64
spectrum = np.fft.rfft(w, n)
power = np.abs(spectrum) ** 2
power[0] = 0
power[-1] = 0
ac = np.fft.irfft(power, n)
rows["autocorr_fft"] = ac[: len(w)] / ac[0]

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "deconvolution_reference.txt"), "w") as out:
    for name, values in rows.items():
        out.write(name + " " + " ".join("%.12g" % v for v in values) + "\n")
