#!/usr/bin/python3
"""Faults in the places of a window's controls, as the accessibility bus
reports them (window_probe.py extents):

    layout_faults.py EXTENTS WORK_X WORK_Y WORK_W WORK_H [SCALE]

SCALE turns the bus's places into the screen's pixels: Qt reports them in
its device-independent pixels, the work area is in the screen's.

prints a line for each control outside the screen's work area and for each
two controls that overlap, unless one of them frames or carries the other
wholly inside it (a group box, a picture); exits 1 when it printed any.
"""
import sys

# Roles that hold other controls in their place: a group box's frame, the
# picture the clock readout sits on.
FRAMES = {"grouping", "panel", "image", "filler"}


def main():
    path, wx, wy, ww, wh = sys.argv[1], *map(int, sys.argv[2:6])
    scale = float(sys.argv[6]) if len(sys.argv) > 6 else 1.0
    rows = [line.rstrip("\n").split("\t") for line in open(path, encoding="utf-8") if line.strip()]
    window, controls = rows[0], rows[1:]
    faults = []
    def box(row):
        x, y, w, h = map(int, row[2:6])
        return round(x * scale), round(y * scale), round((x + w) * scale), round((y + h) * scale)
    def named(row):
        return "%s \"%s\"" % (row[0], row[1])
    for row in [window] + controls:
        x0, y0, x1, y1 = box(row)
        if x1 <= x0 or y1 <= y0:
            continue  # not shown
        if x0 < wx or y0 < wy or x1 > wx + ww or y1 > wy + wh:
            faults.append("%s at %d,%d to %d,%d is outside the work area %d,%d to %d,%d"
                          % (named(row), x0, y0, x1, y1, wx, wy, wx + ww, wy + wh))
    def within(inner, outer):
        return outer[0] <= inner[0] and outer[1] <= inner[1] and inner[2] <= outer[2] and inner[3] <= outer[3]
    for i, a in enumerate(controls):
        for b in controls[i + 1:]:
            ax0, ay0, ax1, ay1 = box(a)
            bx0, by0, bx1, by1 = box(b)
            if a[0] in FRAMES or b[0] in FRAMES:
                # A frame holds controls wholly inside it; one across its edge is a fault.
                if within(box(a), box(b)) or within(box(b), box(a)):
                    continue
            if ax0 < bx1 and bx0 < ax1 and ay0 < by1 and by0 < ay1:
                faults.append("%s (%d,%d to %d,%d) and %s (%d,%d to %d,%d) overlap"
                              % (named(a), ax0, ay0, ax1, ay1, named(b), bx0, by0, bx1, by1))
    for fault in faults:
        print("%s: %s" % (window[1], fault))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
