#!/usr/bin/env python3
"""Writes the WAVE fuzzer's seed files: small sounds in every layout the
reader takes, the odd chunks and cut files it must survive, a few it must
refuse, and the start of the built-in chime.

    tests/fuzz/make_wave_corpus.py tests/fuzz/wave_corpus build/default/chime.wav
"""
import math
import os
import struct
import sys

FRAMES = 24  # enough to cross a read piece or two, small enough to mutate fast


def chunk(cid, body, size=None):
    size = len(body) if size is None else size
    return cid + struct.pack("<I", size) + body + (b"\0" if len(body) % 2 else b"")


def riff(chunks, size=None):
    size = 4 + len(chunks) if size is None else size
    return b"RIFF" + struct.pack("<I", size) + b"WAVE" + chunks


def fmt(tag, channels, rate, bits, extra=b""):
    block = channels * bits // 8
    body = struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)
    return body + (struct.pack("<H", len(extra)) + extra if extra else b"")


def extensible(channels, rate, bits, subtag, mask):
    guid_tail = b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
    extra = struct.pack("<HI", bits, mask) + struct.pack("<H", subtag) + guid_tail
    return fmt(0xFFFE, channels, rate, bits, extra)


def samples(kind, channels, frames=FRAMES):
    out = bytearray()
    for i in range(frames):
        for c in range(channels):
            x = math.sin(2 * math.pi * (i + 3 * c) / 12)
            if kind == 8:
                out += struct.pack("<B", int(128 + 100 * x))
            elif kind == 16:
                out += struct.pack("<h", int(20000 * x))
            elif kind == 24:
                out += struct.pack("<i", int(5000000 * x))[:3]
            elif kind == 32:
                out += struct.pack("<i", int(1500000000 * x))
            else:
                out += struct.pack("<f", 0.7 * x)
    return bytes(out)


def wave(fmt_body, data, before=b"", after=b""):
    return riff(chunk(b"fmt ", fmt_body) + before + chunk(b"data", data) + after)


def seeds():
    pcm16 = fmt(1, 1, 22050, 16)
    tone16 = samples(16, 1)
    tone16st = samples(16, 2)
    return {
        # Every layout the reader takes.
        "pcm8-mono": wave(fmt(1, 1, 11025, 8), samples(8, 1)),
        "pcm8-stereo": wave(fmt(1, 2, 8000, 8), samples(8, 2)),
        "pcm16-mono": wave(pcm16, tone16),
        "pcm16-stereo": wave(fmt(1, 2, 44100, 16), tone16st),
        "pcm24-stereo": wave(fmt(1, 2, 48000, 24), samples(24, 2)),
        "pcm32-mono": wave(fmt(1, 1, 96000, 32), samples(32, 1)),
        "float32-stereo": wave(fmt(3, 2, 48000, 32), samples("f", 2),
                               before=chunk(b"fact", struct.pack("<I", FRAMES))),
        "pcm16-5.1": wave(fmt(1, 6, 48000, 16), samples(16, 6, 8)),
        "pcm8-32ch": wave(fmt(1, 32, 8000, 8), samples(8, 32, 4)),
        "pcm16-384k": wave(fmt(1, 1, 384000, 16), tone16),
        "fmt-18-bytes": wave(pcm16 + b"\0\0", tone16),
        "extensible-pcm24-stereo": wave(extensible(2, 48000, 24, 1, 3), samples(24, 2)),
        "extensible-float-quad": wave(extensible(4, 44100, 32, 3, 0x33), samples("f", 4, 12)),
        "extensible-pcm16-7.1": wave(extensible(8, 48000, 16, 1, 0x63F), samples(16, 8, 6)),
        # Other chunks: odd sizes padded, after the data, and a format said twice.
        "list-odd-before-data": wave(fmt(1, 2, 44100, 16), tone16st,
                                     before=chunk(b"LIST", b"INFOINAM\x05\0\0\0bell\0")),
        "odd-data-then-chunk": riff(chunk(b"fmt ", fmt(1, 1, 8000, 8)) +
                                    chunk(b"data", samples(8, 1, 23)) +
                                    chunk(b"cue ", struct.pack("<I", 0))),
        "junk-and-empty-chunks": wave(pcm16, tone16,
                                      before=chunk(b"JUNK", b"\0" * 28) + chunk(b"bext", b"")),
        "two-formats": riff(chunk(b"fmt ", fmt(1, 1, 8000, 8)) +
                            chunk(b"fmt ", fmt(1, 2, 44100, 16)) + chunk(b"data", tone16st)),
        "riff-size-wrong": riff(chunk(b"fmt ", pcm16) + chunk(b"data", tone16), size=7),
        # Cut short, or written while streaming with sizes never filled in.
        "data-size-unset": riff(chunk(b"fmt ", fmt(1, 2, 44100, 16)) +
                                chunk(b"data", tone16st[:-3], size=0xFFFFFFFF), size=0xFFFFFFFF),
        "cut-in-a-frame": wave(fmt(1, 2, 48000, 24), samples(24, 2))[:-4],
        "cut-in-a-chunk-header": riff(chunk(b"fmt ", pcm16) + b"da"),
        "cut-in-the-format": riff(chunk(b"fmt ", pcm16))[:30],
        "chunk-size-huge": riff(chunk(b"fmt ", pcm16) + chunk(b"LIST", b"ab", size=0xFFFFFFF0) +
                                chunk(b"data", tone16)),
        # Refused: what is not a sound we can play.
        "data-before-format": riff(chunk(b"data", tone16) + chunk(b"fmt ", pcm16)),
        "adpcm": wave(fmt(2, 1, 22050, 4), b"\x12\x34" * 16),
        "pcm12": wave(fmt(1, 1, 22050, 12), tone16),
        "33-channels": wave(fmt(1, 33, 8000, 8), samples(8, 33, 2)),
        "rate-zero": wave(fmt(1, 1, 0, 16), tone16),
        "less-than-a-frame": wave(fmt(1, 2, 22050, 32), b"\1\2\3\4\5\6"),
        "extensible-short": wave(fmt(0xFFFE, 2, 48000, 24, b"\0" * 10), samples(24, 2)),
        "rifx": b"RIFX" + wave(pcm16, tone16)[4:],
    }


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    made = seeds()
    if len(sys.argv) == 3:
        # The chime's own header and its first samples; the rest is more of
        # the same to a fuzzer and would only make the repository heavier.
        with open(sys.argv[2], "rb") as f:
            made["chime-start"] = f.read(44 + 4096)
    for name, data in made.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
