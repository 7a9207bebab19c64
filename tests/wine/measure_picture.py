#!/usr/bin/env python3
"""Measures a picture as drawn on a screenshot: the box of pixels unlike the
dialog's face colour around the place where the picture's control is.

    measure_picture.py SCREENSHOT X Y WIDTH HEIGHT

prints the drawn width and height. The search reaches 4 pixels beyond the
control on each side, so a picture drawn larger or smaller than it shows.
"""
import subprocess
import sys


def main():
    shot, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
    margin = 4
    box = (x - margin, y - margin, w + 2 * margin, h + 2 * margin)
    ppm = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (box[2], box[3], box[0], box[1]),
                          "+repage", "ppm:-"], capture_output=True, check=True).stdout
    # P6, width, height, maxval, then the pixels
    fields, rest = ppm.split(b"\n", 3)[:3], ppm.split(b"\n", 3)[3]
    width, height = map(int, fields[1].split())
    pixel = lambda px, py: rest[3 * (py * width + px):3 * (py * width + px) + 3]
    face = pixel(0, 0)
    unlike = [(px, py) for py in range(height) for px in range(width)
              if sum(abs(a - b) for a, b in zip(pixel(px, py), face)) > 24]
    if not unlike:
        print("0 0")
        return
    xs = [p[0] for p in unlike]
    ys = [p[1] for p in unlike]
    print(max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


if __name__ == "__main__":
    main()
