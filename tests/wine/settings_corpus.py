#!/usr/bin/python3
"""Writes a corpus of settings files for the two-systems check:
  settings_corpus.py FOLDER
Every version, edge values, names in Windows-1252 and in the wide form (some
beyond Windows-1252), names of the bells folder and names of nothing, then
files cut short and files with bytes changed. Seeded: the same corpus every
run. The bells folder's names are in BELLS."""
import os
import random
import struct
import sys

BELLS = ["bell.wav", "bell_1.wav", "bell1.wav", "bell-2.wav", "Bell 3.wav", "l'\u00e9t\u00e9.wav",
         "\u00c9veil-\u20ac.wav", "Cloche (n\u00b02).wav", "gong.2.wav", "\u00c5ngstr\u00f6m.wav",
         "stra\u00dfe.wav", "\u0152uvre \u2013 fin.wav"]
SPECIAL = ["Internal Chime", "Random Soundfile"]
NOWHERE = ["gone.wav", "d\u00e9j\u00e0 vu.wav", "caf\u00e9\u2122.wav", ""]
BEYOND = ["\u7985.wav", "\u0101\u0101.wav", "gong \u263a.wav"]  # no such files


def narrow(text):
    data = text.encode("cp1252")
    return count(len(data)) + data


def count(n):
    if n < 0xFF:
        return bytes([n])
    if n < 0xFFFE:
        return b"\xff" + struct.pack("<H", n)
    return b"\xff\xff\xff" + struct.pack("<i", n)


def wide(text):
    units = text.encode("utf-16-le")
    n = len(units) // 2
    return b"\xff\xfe\xff" + (bytes([n]) if n < 0xFF else b"\xff" + struct.pack("<H", n)) + units


def name(rng):
    kind = rng.random()
    if kind < 0.45:
        text = rng.choice(BELLS)
    elif kind < 0.65:
        text = rng.choice(SPECIAL)
    elif kind < 0.85:
        text = rng.choice(NOWHERE)
    else:
        return wide(rng.choice(BEYOND))
    return wide(text) if rng.random() < 0.25 else narrow(text)


def words(values):
    return struct.pack("<H", len(values)) + b"".join(struct.pack("<H", v) for v in values)


def settings(rng, version):
    edge = lambda: rng.choice([0, 1, 2, 3, 5, 12, 13, 14, 40, -1, 0x7FFFFFFF, -0x80000000])
    data = struct.pack("<H", version)
    data += struct.pack("<5i", *[edge() if rng.random() < 0.3 else rng.randint(0, 14)
                                 for _ in range(5)])
    data += struct.pack("<6i", rng.randint(0, 1), edge(), edge(), 0, rng.randint(0, 1),
                        rng.randint(0, 1))
    data += name(rng) + name(rng) + name(rng)
    data += struct.pack("<i", rng.choice([30, 1, 0, 45, -3, 1440]))
    if version >= 2:
        data += struct.pack("<i", rng.randint(0, 1))
    alarms = rng.randint(0, 4)
    data += words([rng.choice([0, 425, 1080, 1439, 1440, 65535]) for _ in range(alarms)])
    data += struct.pack("<H", alarms) + b"".join(name(rng) for _ in range(alarms))
    if version >= 3:
        data += words([rng.choice([0, 1, 7, 8, 9, 10, 255]) for _ in range(alarms)])
    return data


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(2026)
    files = []
    for i in range(150):
        files.append(settings(rng, rng.choice([0, 1, 2, 3, 3, 3, 4])))
    for i in range(40):  # cut short
        data = settings(rng, 3)
        files.append(data[:rng.randint(0, len(data))])
    for i in range(40):  # bytes changed
        data = bytearray(settings(rng, 3))
        for _ in range(rng.randint(1, 4)):
            data[rng.randrange(len(data))] = rng.randrange(256)
        files.append(bytes(data))
    # Field 21, which version 4 adds: on, off, values a check box does not
    # hold, cut in its middle, and a later version that also has it.
    for version, tail in ((4, struct.pack("<i", 1)), (4, struct.pack("<i", 0)),
                          (4, struct.pack("<i", 2)), (4, struct.pack("<i", -1)),
                          (4, b"\x01\x00"), (9, struct.pack("<i", 1))):
        files.append(settings(rng, version) + tail)
    for i, data in enumerate(files):
        with open(os.path.join(folder, "%03d.2sx" % i), "wb") as f:
            f.write(data)
    print(len(files))


if __name__ == "__main__":
    main()
