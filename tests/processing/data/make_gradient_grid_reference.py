#!/usr/bin/python3
"""Independent reference of the velocity-gradient grid search.

Travel times t = d / (vs + g d) of a start velocity vs = 1.13 and a gradient
g = 0.0021 at the distances 5, 10, ..., 50 (offset 2 subtracted), with a
small fixed disturbance, are fitted over the full grid of 100 start
velocities (0.5 to 1.49 times the reference velocity 1) and 100 gradients
(0 to 0.007425): every cell's mean absolute misfit is evaluated exhaustively
in 32-bit floats and the first smallest one (row-major, velocity outer) is
taken with numpy.argmin.

Writes gradient_grid_reference.txt: "positions ...", "times ...",
"velocity v", "gradient10 g". Run with /usr/bin/python3.
"""
import numpy as np

f = np.float32
positions = np.array([5 * k for k in range(1, 11)], dtype=f)
offset = f(2)
d = positions - offset
disturbance = np.array([0.01, -0.02, 0.015, 0.0, -0.01, 0.02, -0.015, 0.005, 0.0, -0.005], dtype=f)
times = (d / (f(1.13) + f(0.0021) * d) + disturbance).astype(f)
V = f(1)
misfit = np.zeros((100, 100), dtype=f)
for i in range(1, 101):
    vs = f(f(f(i - 1) * f(0.01)) * V) + f(f(0.5) * V)
    for j in range(1, 101):
        g = f(f(j - 1) * f(0.000075))
        model = d / (vs + g * d)
        misfit[i - 1, j - 1] = f(np.sum(np.abs(times - model), dtype=f) / f(len(d)))
flat = int(np.argmin(misfit))
i, j = divmod(flat, 100)
vs = f(f(f(i) * f(0.01)) * V) + f(f(0.5) * V)
g = f(f(j) * f(0.000075))
with open("gradient_grid_reference.txt", "w") as out:
    out.write("positions " + " ".join(repr(float(x)) for x in positions) + "\n")
    out.write("times " + " ".join(repr(float(x)) for x in times) + "\n")
    out.write("velocity %r\n" % float(vs))
    out.write("gradient10 %r\n" % float(f(10) * g))
    # The second-best misfit shows how clear the choice is.
    s = np.sort(misfit.ravel())
    out.write("margin %r\n" % float(s[1] - s[0]))
