#!/usr/bin/python3
"""Reference operators of the whole-profile deconvolution's normal equations.

The autocorrelation r of a fixed random window of 40 samples (summed
directly, normalised to its zero lag) with 0.01 added to the zero lag forms
the symmetric Toeplitz matrix. Two right-hand sides:
- spiking, lag L = 3, filter order Nf = 10: g[j] = x[L - j] (j = 0..L), the
  rest 0, scaled to a largest magnitude of 1;
- predictive, lag L = 2, order Nf = 8: g[j] = r[L + j].
Both systems are solved with scipy.linalg.solve_toeplitz.

Writes toeplitz_reference.txt: "r ...", "g_spiking ...", "a_spiking ...",
"g_predictive ...", "a_predictive ...". Run with /usr/bin/python3.
"""
import numpy as np
from scipy.linalg import solve_toeplitz

rng = np.random.default_rng(20)
x = rng.standard_normal(40).astype(np.float32)
lags = 16
r = np.array([np.dot(x[: 40 - k], x[k:]) for k in range(lags)], dtype=np.float64)
r /= r[0]
r = r.astype(np.float32).astype(np.float64)


def solve(nf, g):
    c = r[: nf + 1].copy()
    c[0] += 0.01
    return solve_toeplitz(c, g[: nf + 1])


gs = np.zeros(11)
for j in range(0, 4):
    gs[j] = x[3 - j]
gs /= np.max(np.abs(gs))
gs = gs.astype(np.float32).astype(np.float64)
gp = r[2 : 2 + 9].copy()
with open("toeplitz_reference.txt", "w") as out:
    for name, v in (("r", r), ("g_spiking", gs), ("a_spiking", solve(10, gs)), ("g_predictive", gp),
                    ("a_predictive", solve(8, gp))):
        out.write(name + " " + " ".join(repr(float(e)) for e in v) + "\n")
