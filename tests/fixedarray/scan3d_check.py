"""Independent side of the scan tool's checks (segyio, numpy, scipy).

small <sgy> <out>: every trace of a SEG-Y file, one line of samples each.
crossing <dir>: a numpy volume surveyed by x-scans and y-scans with their own
  noise, written by segyio as <dir>/A_XSCANS.sgy and <dir>/B_YSCANS.sgy, and
  the merged volume numpy expects on the x-scan grid: <dir>/mean.txt,
  <dir>/maxabs.txt and <dir>/envelope.txt (the larger of the envelopes of the
  zero-padded traces), one output trace a line.
"""
import sys

import numpy as np
import scipy.signal
import segyio


def write_segy(path, traces, dt_us):
    spec = segyio.spec()
    spec.format = 5
    spec.samples = list(range(traces.shape[1]))
    spec.tracecount = traces.shape[0]
    with segyio.create(path, spec) as f:
        f.bin[segyio.BinField.Interval] = dt_us
        f.bin[segyio.BinField.Samples] = traces.shape[1]
        for i, t in enumerate(traces):
            f.header[i] = {segyio.TraceField.TRACE_SAMPLE_INTERVAL: dt_us,
                           segyio.TraceField.TRACE_SAMPLE_COUNT: traces.shape[1],
                           segyio.TraceField.TRACE_SEQUENCE_LINE: i + 1}
            f.trace[i] = t.astype(np.float32)


def save(path, rows):
    np.savetxt(path, np.asarray(rows, dtype=np.float64), fmt="%.9g")


def envelope(trace, n):
    padded = np.zeros(n)
    padded[: len(trace)] = trace
    return np.abs(scipy.signal.hilbert(padded))[: len(trace)]


def main():
    if sys.argv[1] == "small":
        with segyio.open(sys.argv[2], ignore_geometry=True) as f:
            save(sys.argv[3], f.trace.raw[:])
        return
    folder = sys.argv[2]
    nx, tx, ns = 4, 6, 300  # x-scans, traces per x-scan, samples
    ny, ty = tx, nx
    rng = np.random.default_rng(7)
    t = np.arange(ns)
    volume = np.zeros((nx, tx, ns))
    for p in range(nx):
        for q in range(tx):
            volume[p, q] = 50 * np.sin(2 * np.pi * (t - 3 * p - 5 * q) / 37.0) * np.exp(-t / 400.0)
    xs = volume + rng.normal(0, 4, volume.shape)                       # x-scan p, trace q
    ys = volume.transpose(1, 0, 2) + rng.normal(0, 4, (tx, nx, ns))    # y-scan q, trace p
    xs, ys = xs.astype(np.float32), ys.astype(np.float32)
    write_segy(folder + "/A_XSCANS.sgy", xs.reshape(nx * tx, ns), 100)
    write_segy(folder + "/B_YSCANS.sgy", ys.reshape(ny * ty, ns), 100)
    mean, maxabs, env = [], [], []
    n = 1 << int(np.ceil(np.log2(ns)))
    for p in range(nx):
        for q in range(tx):
            x, y = xs[p, q].astype(np.float64), ys[q, p].astype(np.float64)
            mean.append((x + y) * 0.5)
            maxabs.append(np.where(np.abs(x) > np.abs(y), x, y))
            ex, ey = envelope(x, n), envelope(y, n)
            env.append(np.where(ex > ey, ex, ey))
    save(folder + "/mean.txt", mean)
    save(folder + "/maxabs.txt", maxabs)
    save(folder + "/envelope.txt", env)


if __name__ == "__main__":
    main()
