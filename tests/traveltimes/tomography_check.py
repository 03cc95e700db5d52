"""Independent checks of the travel-time tomography's first update.

usage: tomography_check.py MODE DIR
  DIR/rays.txt   one ray a line: sx sz rx rz (real raster coordinates,
                 1-based) time variance
  DIR/grid.txt   nx nz dx changeA
  DIR/start.txt  the start slowness, nx*nz values, x outer, z inner
MODE backprojection: DIR/out.txt gets the first update of every cell,
  delta_k = A * sum(len*r/(L*var)) / sum(len/var) (0 where nothing passes).
MODE lstsq: DIR/out.txt gets numpy's minimum-norm least-squares solution of
  sum_k len_k * delta_k = r over all rays.
MODE times: DIR/out.txt gets the straight-ray time of every ray through the
  slowness of start.txt.
The segment-cell intersection is this script's own: the parameters where the
ray crosses the cell boundaries (half a step beside every centre) are sorted
and each piece goes to the cell of its middle point.
"""
import sys
import numpy as np


def pieces(sx, sz, rx, rz, dx):
    p = np.array([sx, sz], dtype=float)
    d = np.array([rx - sx, rz - sz], dtype=float)
    ts = [0.0, 1.0]
    for k in range(2):
        if d[k] == 0:
            continue
        lo, hi = sorted([p[k], p[k] + d[k]])
        b = np.arange(np.floor(lo - 0.5) + 0.5, hi + 1.0, 1.0)
        b = b[(b > lo) & (b < hi)]
        ts.extend(((b - p[k]) / d[k]).tolist())
    ts = np.unique(np.array(ts))
    full = np.hypot(d[0], d[1]) * dx
    out = []
    for a, c in zip(ts[:-1], ts[1:]):
        if c - a <= 1e-12:
            continue
        m = p + 0.5 * (a + c) * d
        out.append((int(np.floor(m[0] + 0.5)), int(np.floor(m[1] + 0.5)), (c - a) * full))
    return out


def main():
    mode, folder = sys.argv[1], sys.argv[2]
    nx, nz, dx, change = np.loadtxt(folder + "/grid.txt")
    nx, nz = int(nx), int(nz)
    rays = np.atleast_2d(np.loadtxt(folder + "/rays.txt"))
    s0 = np.loadtxt(folder + "/start.txt").reshape(nx, nz)
    A = np.zeros((len(rays), nx * nz))
    for i, (sx, sz, rx, rz, t, var) in enumerate(rays):
        for ix, iz, ln in pieces(sx, sz, rx, rz, dx):
            A[i, (ix - 1) * nz + (iz - 1)] += ln
    computed = A @ s0.reshape(-1)
    if mode == "times":
        np.savetxt(folder + "/out.txt", computed, fmt="%.10g")
        return
    r = rays[:, 4] - computed
    var = rays[:, 5]
    L = A.sum(axis=1)
    if mode == "backprojection":
        num = (A * (r / (L * var))[:, None]).sum(axis=0)
        den = (A / var[:, None]).sum(axis=0)
        delta = np.where(den > 0, change * num / np.where(den > 0, den, 1), 0.0)
    else:
        delta = np.linalg.lstsq(A, r, rcond=None)[0]
    np.savetxt(folder + "/out.txt", delta, fmt="%.12g")


if __name__ == "__main__":
    main()
