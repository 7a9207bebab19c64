"""Sets the wall clock of a program started with scripts/wall_clock_shift.c
preloaded: the file its WALL_CLOCK_SHIFT_FILE names holds the offset.

  wall_clock.py FILE SECONDS   sets the offset to SECONDS (a float)
"""
import os
import struct
import sys

CHECK = 0x9E3779B97F4A7C15


def set_offset(path, seconds):
    # Both words in one write: the program sees the clock set at once.
    ns = round(seconds * 1e9)
    fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o644)
    try:
        os.pwrite(fd, struct.pack("<qQ", ns, ns * CHECK % 2**64), 0)
    finally:
        os.close(fd)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    set_offset(sys.argv[1], float(sys.argv[2]))
