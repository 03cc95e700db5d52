# Independent data for the phase follower of the fixed-array viewer: two
# lines with one Ricker wavelet on the dipping event t = t0 + p * x, and the
# event's analytic peak time on every trace.
#
# case.txt: "traces samples dx dt t0 p f" (dt and times in ms, f in 1/ms).
# Writes line1.txt and line2.txt (one trace a row, samples 1..ns) and
# peaks.txt ("trace time" for traces 1..traces).
import sys
import numpy as np

folder = sys.argv[1]
with open(folder + "/case.txt") as f:
    traces, ns, dx, dt, t0, p, freq = f.readline().split()
traces, ns = int(traces), int(ns)
dx, dt, t0, p, freq = float(dx), float(dt), float(t0), float(p), float(freq)
x = np.arange(traces) * dx
t = np.arange(ns) * dt
peak = t0 + p * x
for name, amplitude in (("line1.txt", 1000.0), ("line2.txt", 700.0)):
    tau = t[None, :] - peak[:, None]
    a = (np.pi * freq * tau) ** 2
    np.savetxt(folder + "/" + name, amplitude * (1 - 2 * a) * np.exp(-a), fmt="%.6f")
np.savetxt(folder + "/peaks.txt", np.column_stack([np.arange(1, traces + 1), peak]), fmt="%d %.6f")
