#!/usr/bin/python3
"""Writes the layer-show fixtures from the stored byte layouts with struct
alone (layer-show files of both record forms, code files of both sizes,
colour files) and the pick files of layered "cakes" whose depths numpy
computes independently into cake_expected.csv. Run from this folder with a
python that has numpy; the files are committed."""
import struct

import numpy as np


def short_string(text, n):
    b = text.encode("latin-1")[:n]
    return bytes([len(b)]) + b + bytes(n - len(b))


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


def ls_header(flag, inc, start, sr=0.0, kind=1):
    h = (struct.pack("<hhhhh", 100, kind, flag, 0, 0) + struct.pack("<fff", inc, start, sr)
         + struct.pack("<7i", *([0] * 7)) + short_string("METER", 20) + short_string("ns", 20)
         + short_string("m/ns", 20) + short_string("", 20) + short_string("", 20))
    assert len(h) == 155
    return h


def item(t, d, v, a):
    return struct.pack("<ffff", t, d, v, a) + bytes(12)


def record(pos, items):
    """items: {layer number: (t, d, v, a)}"""
    body = b"".join(item(*items.get(n, (0, 0, 0, 0))) for n in range(1, 101))
    r = struct.pack("<fi", pos, 0) + body
    assert len(r) == 2808
    return r


def record_old(pos, items):
    body = b"".join(struct.pack("<ffff", *items.get(n, (0, 0, 0, 0))) for n in range(1, 11))
    r = struct.pack("<fi", pos, 0) + body
    assert len(r) == 168
    return r


def code_entry(text="", used=0, lo=1.0e10, hi=-1.0e10):
    e = short_string(text, 40) + bytes([used]) + struct.pack("<ff", lo, hi)
    assert len(e) == 50
    return e


def code_table(layers, entries):
    """entries: {(variant, layer): (text, from, to)}"""
    out = b""
    for v in range(1, 11):
        for n in range(1, layers + 1):
            if (v, n) in entries:
                t, lo, hi = entries[(v, n)]
                out += code_entry(t, 1, lo, hi)
            else:
                out += code_entry()
    return out


# Current form: start 10, increment 0.5, three records.
recs = [record(0.0, {1: (10, 1, 0.1, 5), 3: (30, 3, 0.12, 7)}),
        record(0.5, {1: (20, 2, 0.1, 6)}),
        record(1.0, {1: (30, -4, 0.1, 7), 100: (90, 9, 0.2, 1)})]
write("ls_current.LAY", ls_header(1, 0.5, 10.0) + b"".join(recs))
write("ls_current.COD", code_table(100, {(1, 1): ("top", 10.0, 10.5), (2, 1): ("second", 10.5, 11.0),
                                         (1, 3): ("base", 10.0, 10.0)}))
assert len(open("ls_current.COD", "rb").read()) == 50000

# Old form: flag 0, 168-byte records, 5000-byte code file.
write("ls_old.LAY", ls_header(0, 1.0, 0.0) + record_old(0.0, {2: (40, 4, 0.1, 1)})
      + record_old(1.0, {10: (50, 5, 0.1, 2)}))
write("ls_old.COD", code_table(10, {(1, 2): ("old", 0.0, 1.0)}))
assert len(open("ls_old.COD", "rb").read()) == 5000
write("ls_code4999.COD", bytes(4999))

# Colour files: 600 (with dash), 500 (without), 601 (refused).
write("col600.lco", b"".join(struct.pack("<IBB", 0x10000 + n, n % 2, 1) for n in range(1, 101)))
write("col500.lco", b"".join(struct.pack("<IB", 0x20000 + n, 1) for n in range(1, 101)))
write("col601.lco", bytes(601))


# Pick files of the cakes.
def pick_header(n, code, layer, vel):
    return (short_string(code, 40) + short_string("METER", 20) + short_string("ns", 20)
            + short_string("LINE1.00T", 20) + bytes([0])
            + struct.pack("<iiiii", n, layer, 0, 255, 1) + struct.pack("<ff", vel, 0.0)
            + struct.pack("<fff", 0, 0, 0))


def pick(dist, time, amp=1.0, vel=0.1):
    return struct.pack("<8dffiii", 0, 0, 0, 0, 0, 0, dist, time, amp, vel, 0, 0, 0)


def pick_file(name, code, layer, vel, picks):
    body = b"".join(pick(*p) for p in picks)
    write(name, pick_header(len(picks), code, layer, vel) + body)


x = np.arange(0.0, 10.0 + 1e-9, 0.5)
t1 = 50 + 2 * x
t2 = 120 + 3 * x
t3 = 200 + x
v = {1: 0.1, 2: 0.08, 3: 0.12}
pick_file("cake_l1.PCK", "top", 1, v[1], [(d, t, 1.0, 0.09) for d, t in zip(x, t1)])
pick_file("cake_l2.PCK", "middle", 2, v[2], [(d, t, 2.0, 0.07) for d, t in zip(x, t2)])
pick_file("cake_l3.PCK", "base", 3, v[3], [(d, t, 3.0, 0.11) for d, t in zip(x, t3)])
# Boundary 2 picked only at whole positions: a gap at every half.
whole = x == np.floor(x)
pick_file("cake_l2_gaps.PCK", "middle", 2, v[2], [(d, t) for d, t, w in zip(x, t2, whole) if w])
pick_file("cake_l0.PCK", "nowhere", 0, 0.1, [(1.0, 10.0)])
pick_file("cake_l101.PCK", "beyond", 101, 0.1, [(1.0, 10.0)])
# Two picks that land on one position (1.0 and 1.1 with increment 0.5).
pick_file("same_position.PCK", "twice", 1, 0.1, [(1.0, 10.0), (1.1, 20.0)])

# Expected depths (velocity unit m/ns, time ns: factor 1).
mean = np.stack([t1 * v[1] / 2, t2 * v[2] / 2, t3 * v[3] / 2])
d1 = t1 * v[1] / 2
d2 = d1 + (t2 - t1) * v[2] / 2
d3 = d2 + (t3 - t2) * v[3] / 2
layer = np.stack([d1, d2, d3])
# Gapped boundary 2 without interpolation: boundary 3 from boundary 1 with v3.
gap3 = np.where(whole, d3, d1 + (t3 - t1) * v[3] / 2)
with open("cake_expected.csv", "w") as f:
    f.write("x,mean1,mean2,mean3,layer1,layer2,layer3,gap3\n")
    for i in range(len(x)):
        f.write("%.1f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f\n" % (
            x[i], *mean[:, i], *layer[:, i], gap3[i]))
