#!/usr/bin/env python3
"""Writes the binary pick-file fixtures from the stored byte layouts with
struct alone, so the reader is checked against a writer that shares no code
with it. Run from this folder; the files are committed."""
import struct


def short_string(text, n):
    b = text.encode("latin-1")[:n]
    return bytes([len(b)]) + b + bytes(n - len(b))


def header(n_points, code1="horizon", dist="METER", time="ns", data="LINE1.00T",
           layer=3, color=255, vel_code=1, layer_vel=0.1, sr=0.5):
    h = (short_string(code1, 40) + short_string(dist, 20) + short_string(time, 20)
         + short_string(data, 20) + bytes([7])
         + struct.pack("<iiiii", n_points, layer, 0, color, vel_code)
         + struct.pack("<ff", layer_vel, sr) + struct.pack("<fff", 0, 0, 0))
    assert len(h) == 145
    return h


def pick(i):
    """Pick i (1-based): values a float keeps exactly except Time."""
    return dict(sx=10.0 + i, sy=20.0 + i, sz=0.5 * i, rx=11.0 + i, ry=21.0 + i, rz=0.25 * i,
                dist=0.5 * i, time=12.345678901 * i, amp=-100.5 * i, vel=0.1,
                trace=i, code=i % 3, shot=100 + i)


def current(p):
    return struct.pack("<8dffiii", p["sx"], p["sy"], p["sz"], p["rx"], p["ry"], p["rz"],
                       p["dist"], p["time"], p["amp"], p["vel"], p["trace"], p["code"], p["shot"])


def old(p):
    return struct.pack("<7dfffiii", p["sx"], p["sy"], p["sz"], p["rx"], p["ry"], p["rz"],
                       p["dist"], p["time"], p["amp"], p["vel"], p["trace"], p["code"], p["shot"])


def short(p):
    return struct.pack("<8fffiii", p["sx"], p["sy"], p["sz"], p["rx"], p["ry"], p["rz"],
                       p["dist"], p["time"], p["amp"], p["vel"], p["trace"], p["code"], p["shot"])


def plane(p):
    return struct.pack("<6fffiii", p["sx"], p["sy"], p["rx"], p["ry"], p["dist"], p["time"],
                       p["amp"], p["vel"], p["trace"], p["code"], p["shot"])


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


sizes = {current: 84, old: 80, short: 52, plane: 44}
for form, name in ((current, "current84.PCK"), (old, "old80.PCK"), (short, "short52.PCK"),
                   (plane, "plane44.PCK")):
    body = b"".join(form(pick(i)) for i in range(1, 6))
    assert len(body) == 5 * sizes[form]
    write(name, header(5) + body)

# The header says 10 picks, the file holds 13 current records: no form fits,
# and the short form is taken (1,092 / 52 = 21 records).
write("mismatch13x84.PCK", header(10) + b"".join(current(pick(i)) for i in range(1, 14)))

# A current-form file with its last record cut short.
write("cut84.PCK", header(3) + b"".join(current(pick(i)) for i in range(1, 4))[:-10])

# Compact records: ShotX ShotY RecX RecY, 4 unread bytes, Time, Code, ShotNo.
# 5 records are 140 bytes, which no headed form can be.
compact = b"".join(struct.pack("<ffffifhh", 1.0 * i, 2.0 * i, -3.0 * i, -4.0 * i, 0, 5.5 * i, i, -i)
                   for i in range(1, 6))
write("compact28.PCK", compact)


def block(n_points, entries, amp=False):
    head = (short_string("blocks", 40) + short_string("CM", 20) + short_string("ms", 20)
            + short_string("OLD.DAT", 20) + bytes(1)
            + struct.pack("<ihhhh", n_points, 4, 0, -2, 0) + struct.pack("<f", 0.12) + bytes(16))
    assert len(head) == 137
    body = bytearray(4000 * 16)
    for k, i in enumerate(entries):
        if amp:
            struct.pack_into("<4xf8x", body, 16 * k, 1000.0 + i)
        else:
            struct.pack_into("<fffHh", body, 16 * k, 0.25 * i, 2.0 * i, 0.1, i, i % 5)
    return head + bytes(body)


# 4003 picks: 4000 in the first block, 3 in the second.
picks = list(range(1, 4004))
write("block.PCK", block(4003, picks[:4000]) + block(0, picks[4000:]))
write("block.AMP", block(4003, picks[:4000], True) + block(0, picks[4000:], True))
