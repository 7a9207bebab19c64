#!/usr/bin/python3
"""A window no one sees, lived through on the real program (see
scripts/unseen-check, which builds what it needs and runs this):

    unseen_check.py PROGRAM ARTIFACTS
"""
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import Check, Session  # noqa: E402
from checks.desktop import (controls, main_window, pixels, screenshot, until,  # noqa: E402
                            xdotool)

PROGRAM, artifacts = sys.argv[1:3]
PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window_probe.py")
check = Check("unseen window check")
expect = check.expect
work = Session(check, screen="1280x1024x24", accessibility=True).__enter__().work

# Custom meditation time 2 minutes (a shorter one never ends), selected; delay 5 seconds.
name = lambda t: bytes([len(t)]) + t.encode()  # noqa: E731
settings = struct.pack("<H5i6i", 3, 3, 0, 13, 0, 1, 0, 2, 3, 0, 0, 0)
settings += name("Internal Chime") * 3 + struct.pack("<ii", 30, 1) + b"\0\0" * 3
programs, windows = {}, {}
for copy in ("minimised", "covered"):
    folder = os.path.join(work, copy)
    os.makedirs(folder)
    with open(os.path.join(folder, "selvantora.2sx"), "wb") as f:
        f.write(settings)
    programs[copy] = check.start([PROGRAM], cwd=folder, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
    windows[copy] = main_window(check, programs[copy])
# Side by side, so each is drawn whole before Start.
xdotool("windowmove", windows["minimised"], "0", "0")
xdotool("windowmove", windows["covered"], "640", "0")
time.sleep(2)
seen = {}


def look(moment, *copies):
    """The screen, then what the bus says of each copy."""
    screenshot(os.path.join(artifacts, moment + ".png"))
    for copy in copies:
        seen[moment, copy] = controls(programs[copy].pid)


xdotool("mousemove", "0", "0")
look("idle", "minimised", "covered")
start = time.time()
for copy in ("minimised", "covered"):
    place = seen["idle", copy]
    xdotool("mousemove", str(int(place["button_x"]) + int(place["button_w"]) // 2),
            str(int(place["button_y"]) + int(place["button_h"]) // 2), "click", "1")
xdotool("mousemove", "0", "0")
time.sleep(1.5)
look("running", "minimised", "covered")
xdotool("windowminimize", "--sync", windows["minimised"])
cover = check.start(["/usr/bin/python3", PROBE, "cover"], stdout=subprocess.PIPE, text=True)
cover.stdout.readline()
# Qt takes a minimised window off the bus; a covered one stays on it.
until(start, 4)
seen["hidden-4s", "covered"] = controls(programs["covered"].pid)
until(start, 8)
seen["hidden-8s", "covered"] = controls(programs["covered"].pid)
# The start bell after 5 s, the end bell 120 s later, its strikes 3 s and 4 s
# apart: the window is idle again from 132 s.
until(start, 135)
cover.terminate()
cover.wait()
time.sleep(0.5)
look("uncovered", "covered")
xdotool("windowactivate", "--sync", windows["minimised"])
time.sleep(0.5)
look("restored", "minimised")
for proc in programs.values():
    proc.terminate()
    proc.wait()

for copy, shown in (("minimised", "restored"), ("covered", "uncovered")):
    idle, running = seen["idle", copy], seen["running", copy]
    expect(running["button_text"] == "Stop",
           "%s: the meditation ran (the button read \"%s\")" % (copy, running["button_text"]))
    if copy == "covered":
        early, late = seen["hidden-4s", copy], seen["hidden-8s", copy]
        # The readout counts down every second; a window no one sees keeps the text it had.
        expect(early["readout_text"] == late["readout_text"] != "",
               "%s: hidden, the readout was not laid out again (\"%s\" at 4 s, \"%s\" at 8 s)"
               % (copy, early["readout_text"], late["readout_text"]))
    after = seen[shown, copy]
    expect(after["button_text"] == "Start" and after["readout_text"] == "",
           "%s: shown again, the bus reads \"%s\" and \"%s\""
           % (copy, after["button_text"], after["readout_text"]))
    same = all(pixels(os.path.join(artifacts, shown + ".png"), idle, k) ==
               pixels(os.path.join(artifacts, "idle.png"), idle, k) for k in ("button", "readout"))
    expect(same, "%s: shown again, the button and readout look as before Start" % copy)
check.finish()
