#!/usr/bin/python3
"""The seconds of the end bell, lived through on the real program (see
scripts/end-bell-check, which builds what it needs and runs this):

    end_bell_check.py PROGRAM ARTIFACTS
"""
import os
import signal
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import Check, Session  # noqa: E402
from checks.desktop import (controls, main_window, pixels, probe, screenshot, until,  # noqa: E402
                            xdotool)
from checks.sound import Recording, strike_wav  # noqa: E402

PROGRAM, artifacts = sys.argv[1:3]
PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window_probe.py")
check = Check("end bell check")
expect = check.expect
work = Session(check, screen="1024x768x24", accessibility=True).__enter__().work

# The desktop portal, whose Inhibit hands out a request to close.
portal_log = os.path.join(work, "portal.log")
check.start(["/usr/bin/python3", "-m", "dbusmock", "-l", portal_log,
             "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
             "org.freedesktop.portal.Inhibit"], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
import dbus  # noqa: E402  (the session's bus, now there)
bus = dbus.SessionBus()
check.wait_for(lambda: bus.name_has_owner("org.freedesktop.portal.Desktop"), 5, "no portal")
bus.get_object("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop").AddMethod(
    "org.freedesktop.portal.Inhibit", "Inhibit", "sua{sv}", "o",
    "ret = dbus.ObjectPath('/org/freedesktop/portal/desktop/request/1_1/t')\n"
    "if not ret in objects: self.AddObject(ret, 'org.freedesktop.portal.Request', {}, "
    "[('Close', '', '', '')])",
    dbus_interface="org.freedesktop.DBus.Mock")

# Custom meditation time 2 minutes, selected; delay 5 seconds; its sound the
# first in the list, a 30 ms strike (bowl.wav), so each strike of the end bell
# starts after silence and is heard as it starts.
folder = os.path.join(work, "folder")
os.makedirs(folder)
with open(os.path.join(folder, "bowl.wav"), "wb") as f:
    f.write(strike_wav())
name = lambda t: bytes([len(t)]) + t.encode()  # noqa: E731
with open(os.path.join(folder, "selvantora.2sx"), "wb") as f:
    f.write(struct.pack("<H5i6i", 3, 3, 0, 13, 0, 1, 0, 2, 3, 0, 0, 0) +
            name("Internal Chime") * 3 + struct.pack("<ii", 30, 1) + b"\0\0" * 3)

program = check.start([PROGRAM], cwd=folder, stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL)
window = main_window(check, program)
time.sleep(2)
xdotool("windowactivate", "--sync", window)
# Focus starts on the first list; eight tabs reach the meditation Start button.
xdotool("key", "--window", window, "--delay", "20", *["Tab"] * 8)
xdotool("mousemove", "0", "0")
time.sleep(0.5)
seen = {}


def look(moment):
    """The screen first (a window that answered nobody would hold up the
    bus), then what the bus says."""
    screenshot(os.path.join(artifacts, moment + ".png"))
    seen[moment] = controls(program.pid)


look("idle")
start = time.time()
xdotool("key", "--window", window, "space")
time.sleep(1.5)
look("running")
# The start bell after 5 s; the end bell 120 s later. Its process stopped
# well before, as a helper that hangs is.
until(start, 110)
bells = [int(p) for p in subprocess.run(["pgrep", "-P", str(program.pid), "-x", "selvantora-bell"],
                                        capture_output=True, text=True).stdout.split()]
if not bells:
    check.give_up("no bell process while the meditation runs")
stopped = bells[0]
os.kill(stopped, signal.SIGSTOP)
recording = Recording("bells")
pinger = check.start(["/usr/bin/python3", PROBE, "pings", window, "24"], stdout=subprocess.PIPE,
                     text=True)
until(start, 126.5)
look("bell-1.5s")
ping_ms = int(probe("ping", window))
print("1.5 s into the end bell the window answered a _NET_WM_PING in %d ms" % ping_ms)
until(start, 127.5)
idle = seen["idle"]
xdotool("mousemove", str(int(idle["button_x"]) + int(idle["button_w"]) // 2),
        str(int(idle["button_y"]) + int(idle["button_h"]) // 2), "click", "1", "mousemove", "0", "0")
until(start, 129)
look("bell-4s")
until(start, 134.5)
look("after-bell")
recording.stop()
slowest = int(pinger.communicate()[0])
stopped_ended = not os.path.exists("/proc/%d" % stopped)
program.terminate()
program.wait()

for moment, button, readout_empty in [("running", "Stop", False), ("bell-1.5s", "Start", True),
                                      ("bell-4s", "Start", True), ("after-bell", "Stop", False)]:
    v = seen[moment]
    expect(v["button_text"] == button and (v["readout_text"] == "") == readout_empty,
           "%s: the bus reads the button \"%s\", the readout \"%s\""
           % (moment, v["button_text"], v["readout_text"]))
    # On the screen: the button and readout as they were drawn before Start, or not.
    same = all(pixels(os.path.join(artifacts, moment + ".png"), idle, k) ==
               pixels(os.path.join(artifacts, "idle.png"), idle, k) for k in ("button", "readout"))
    expect(same == (button == "Start"), "%s: the button and readout look %s before Start"
           % (moment, "as" if same else "unlike"))
# A window that waited out the bell would answer over five seconds late, when
# desktops offer to end it; a second is room enough for a busy machine.
expect(ping_ms <= 1000, "the ping during the bell was answered in %d ms (at most 1000)" % ping_ms)
# With its bell process stopped: one short wait, then a fresh process rings
# every strike on its second, and the window is never held up for long.
strikes = [round(t - start, 3) for t in recording.between(start + 110, start + 134.5)]
gaps = [round(b - a, 3) for a, b in zip(strikes, strikes[1:])]
expect(len(strikes) == 3 and abs(gaps[0] - 3) < 0.35 and abs(gaps[1] - 4) < 0.35,
       "with its process stopped, the end bell struck at %s s after Start, %s s apart (3 and 4)"
       % (strikes, gaps))
expect(slowest <= 300, "from then until after the bell, every ping was answered within %d ms "
       "(at most 300)" % slowest)
expect(stopped_ended, "the stopped bell process was ended")
# The portal's log: each call with its time. Asked at Start, let go as the
# meditation ended (before the bell was 1.5 s in), asked again for the
# meditation the click during the bell started once the bell was over, and
# let go as the program closed.
calls = [(float(line.split()[0]) - start, line.split()[1]) for line in open(portal_log)
         if line.split()[1:2] in (["Inhibit"], ["Close"]) and " raised: " not in line]
asked = [round(t, 1) for t, what in calls if what == "Inhibit"]
let_go = [round(t, 1) for t, what in calls if what == "Close"]
print("the portal was asked at %s s and let go at %s s after Start" % (asked, let_go))
expect(len(asked) == 2 and len(let_go) == 2 and asked[0] < 1 and 120 < let_go[0] < 126.5
       and 127.5 < asked[1] < let_go[1], "kept awake from Start to the end, and again for the "
       "next meditation")
check.finish()
