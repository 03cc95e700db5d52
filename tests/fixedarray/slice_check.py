# Independent check of the fixed-array time slices and transverse section:
# reads the lines by the record layout of the float profile format (a 154-byte
# trace header, then float32 samples 0..ns, sample 0 unused) and computes every
# slice value and the transverse traces.
#
# case.txt: "ns traces increment dt t0", "start end smoothing distance", then
# one line per profile: "file cross_position start_position".
# Writes slices.txt (slice, trace k, line i, value) and transverse.txt (line
# i, sample, value).
import sys
import numpy as np

folder = sys.argv[1]
with open(folder + "/case.txt") as f:
    ns, traces, inc, dt, t0 = f.readline().split()
    ns, traces, inc, dt, t0 = int(ns), int(traces), float(inc), float(dt), float(t0)
    start, end, smoothing, distance = f.readline().split()
    start, end, smoothing, distance = float(start), float(end), int(smoothing), float(distance)
    lines = [l.split() for l in f if l.strip()]
lines.sort(key=lambda l: float(l[1]))
record = 154 + 4 * (ns + 1)
data = []
for name, cross, first in lines:
    raw = np.fromfile(name, dtype=np.uint8)
    assert raw.size == record * traces, name
    recs = raw.reshape(traces, record)
    samples = recs[:, 154:].copy().view("<f4")  # [trace, 0..ns]
    data.append((samples, float(first)))
n = len(data)
start1 = data[0][1]
shift = [int(np.rint((start1 - s) / inc)) if inc > 0 else 0 for _, s in data]

count = int(np.rint((end - start) / (smoothing * dt)))
out = open(folder + "/slices.txt", "w")
for sl in range(1, count + 1):
    t1 = smoothing * ((sl - 1) * dt) + start
    t2 = smoothing * dt + t1
    a = int(np.rint((t1 - t0) / dt)); b = int(np.rint((t2 - t0) / dt))
    a = max(a, 1); b = min(b, ns); b = max(b, 1); a = min(a, ns)
    if b < a: a = b
    last = np.zeros(ns + 1, dtype=np.float32)
    for k in range(1, traces + 1):
        for i in range(n):
            s, _ = data[i]
            r = k + shift[i] - 1
            if 0 <= r < traces:
                last = s[r]
            value = np.sum(np.abs(last[a:b + 1].astype(np.float64))) / (b - a + 1)
            out.write("%d %d %d %.9g\n" % (sl, k, i + 1, value))
out.close()

m = int(np.trunc((distance - start1) / inc)) + 1 if inc > 0 else 1
m = min(max(m, 1), traces)
out = open(folder + "/transverse.txt", "w")
for i in range(n):
    s, _ = data[i]
    r = m - 1 + shift[i]
    if not (0 <= r < traces):
        r = m - 1
    for q in range(1, ns + 1):
        out.write("%d %d %.9g\n" % (i + 1, q, s[r][q]))
out.close()
