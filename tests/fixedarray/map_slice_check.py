# Independent check of the fixed-array viewer's time slice for the web map:
# reads the lines by the record layout of the float profile format (a
# 154-byte trace header, then float32 samples 0..ns, sample 0 unused) and
# computes, scan by scan and line by line, the mean absolute sample over the
# time window.
#
# case.txt: "ns traces dt t0", "start end first_scan last_scan", then one
# line per profile (in the viewer's order): "file".
# Writes map.txt (scan, line i, value).
import sys
import numpy as np

folder = sys.argv[1]
with open(folder + "/case.txt") as f:
    ns, traces, dt, t0 = f.readline().split()
    ns, traces, dt, t0 = int(ns), int(traces), float(dt), float(t0)
    start, end, first, last = f.readline().split()
    start, end, first, last = float(start), float(end), int(first), int(last)
    names = [l.strip() for l in f if l.strip()]
record = 154 + 4 * (ns + 1)
data = []
for name in names:
    raw = np.fromfile(name, dtype=np.uint8)
    assert raw.size == record * traces, name
    data.append(raw.reshape(traces, record)[:, 154:].copy().view("<f4"))
a = min(max(int(np.rint((start - t0) / dt)), 1), ns)
b = min(max(int(np.rint((end - t0) / dt)), 1), ns)
a = min(a, b)
with open(folder + "/map.txt", "w") as out:
    for scan in range(first, last + 1):
        for i, s in enumerate(data):
            value = np.mean(np.abs(s[scan - 1][a:b + 1].astype(np.float64)))
            out.write("%d %d %.9g\n" % (scan, i + 1, value))
