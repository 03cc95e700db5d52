#!/usr/bin/python3
"""Reference of "fk migration (Stolt)" for StoltMigrationTest.

The section has nt = 16 samples (1 ms apart) and nx = 8 traces (0.5 m
apart); sample t (from 1) of trace x (from 1) is
sin(0.9 t + 1.7 x) + cos(0.4 t x) / (1 + 0.1 t). The velocity is 370 m/s
entered, 370 * 0.001 m/ms in the data's units (both as the program holds
them, in single precision).

The transform takes twice the trace in time (the 16 samples, then 16 zero
rows). The program's forward transform uses the positive exponent and
scales each pass by 1/sqrt(n): conj(fft2(a)) / sqrt(nt * nx) for this real
section, with the zero-frequency row and the Nyquist wavenumber column set
to 0. Its inverse uses the negative exponent with the same scale. The
mapping gives row j of each wavenumber column the value at frequency
(v/2) sqrt(kx^2 + kz^2), kz = 2 |j| df / v, of the same sign, interpolated
linearly between the two neighbouring source rows (the Nyquist row the
upper neighbour of the last), times kz / K; sources below frequency index 1
or beyond the Nyquist row give 0. The first 16 samples are the output.

Each line: trace (1..nx), sample (1..ns), migrated value.
"""
import numpy as np

ns, nt, nx = 16, 32, 8
dt, dx = 1.0, 0.5
t = np.arange(1, ns + 1)[:, None]
x = np.arange(1, nx + 1)[None, :]
a = np.zeros((nt, nx))
a[:ns, :] = np.sin(0.9 * t + 1.7 * x) + np.cos(0.4 * t * x) / (1 + 0.1 * t)
a = a.astype(np.float32).astype(np.float64)
f = np.conj(np.fft.fft2(a)) / np.sqrt(nt * nx)
f[0, :] = 0
f[:, nx // 2] = 0
v = float(np.float32(370.0)) * float(np.float32(0.001))
df = 1.0 / (nt * dt)
dk = float(np.float32(1.0 / (nx * dx)))


def signed(p, n):
    return p if p <= n // 2 else p - n


out = np.zeros_like(f)
for c in range(nx):
    kx = abs(signed(c, nx)) * dk
    for r in range(nt):
        j = signed(r, nt)
        kz = abs(j) * 2 * df / v
        K = np.sqrt(kx * kx + kz * kz)
        q = v / 2 * K / df if kx > 0 else float(abs(j))
        s = kz / K if K > 0 else 0.0
        if 1 <= q <= nt // 2:
            m = min(int(np.floor(q)), nt // 2 - 1)
            w = q - m
            lower = m if j >= 0 else nt - m
            upper = m + 1 if j >= 0 else nt - m - 1
            out[r, c] = s * ((1 - w) * f[lower, c] + w * f[upper, c])
migrated = (np.fft.fft2(out) / np.sqrt(nt * nx)).real
with open(__file__.replace("make_stolt_reference.py", "stolt_reference.txt"), "w") as o:
    for c in range(nx):
        for r in range(ns):
            o.write(f"{c + 1} {r + 1} {migrated[r, c]:.9e}\n")
