#!/usr/bin/python3
"""Reference spectrum of the 2D FK transform for FkWorkArrayTest.

The section has nt = 8 samples and nx = 4 traces; sample t (from 1) of
trace x (from 1) is sin(0.7 t + 1.3 x) + 0.1 t x. The program's forward
transform uses the positive exponent and scales each pass by 1/sqrt(n), so
for this real section it equals conj(numpy.fft.fft2(a)) / sqrt(nt * nx) with
the zero-frequency row and the Nyquist wavenumber column set to 0.

Each line: row (1..nt), column pair (1..nx), real part, imaginary part.
"""
import numpy as np

nt, nx = 8, 4
t = np.arange(1, nt + 1)[:, None]
x = np.arange(1, nx + 1)[None, :]
a = np.sin(0.7 * t + 1.3 * x) + 0.1 * t * x
f = np.conj(np.fft.fft2(a)) / np.sqrt(nt * nx)
f[0, :] = 0
f[:, nx // 2] = 0
with open(__file__.replace("make_fk_reference.py", "fk_reference.txt"), "w") as out:
    for r in range(nt):
        for c in range(nx):
            out.write(f"{r + 1} {c + 1} {f[r, c].real:.9e} {f[r, c].imag:.9e}\n")
