#!/usr/bin/python3
"""Keep Bells Quiet While I Am Busy, lived through on the real program (see
scripts/quiet-check, which builds what it needs and runs this):

    quiet_check.py PROGRAM WALL_CLOCK_PRELOAD
"""
import datetime
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import Check, Session  # noqa: E402
from checks.desktop import main_window  # noqa: E402
from checks.sound import RATE, Recording, strike_wav  # noqa: E402
from wall_clock import set_offset  # noqa: E402

program, shift_lib = sys.argv[1:3]
top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TITLE = "Selvantora Meditation Timer"
check = Check("quiet while busy check")
expect, give_up, start = check.expect, check.give_up, check.start


def stop(child):
    if child.poll() is None:
        child.terminate()
        child.wait()

# A virtual display with openbox, a private sound server, session bus and
# accessibility bus (the window's name as a screen reader reads it).
work = Session(check, screen="1280x1024x24", accessibility=True).__enter__().work

subprocess.run(["pactl", "load-module", "module-null-source", "source_name=mic"], check=True,
               stdout=subprocess.DEVNULL)

# Every bell a 30 ms strike (bowl.wav), so each starts after silence: clock
# bells on, and a custom meditation of 2 minutes selected with no delay, its
# sound the first in the list. The copy with the choice on has it as field 21
# of a version 4 file.
name = lambda t: bytes([len(t)]) + t.encode()


def settings(quiet):
    data = struct.pack("<H5i6i", 4 if quiet else 3, 3, 0, 13, 0, 0, 0, 2, 3, 0, 1, 0)
    data += name("bowl.wav") * 3 + struct.pack("<ii", 30, 1) + b"\0\0" * 3
    return data + (struct.pack("<i", 1) if quiet else b"")


strike_wav = strike_wav()


now = datetime.datetime.now()
first_quarter = (now.replace(minute=now.minute // 15 * 15, second=0, microsecond=0) +
                 datetime.timedelta(minutes=30)).timestamp()
offset_file = os.path.join(work, "offset")
offset = first_quarter - 100 - time.time()
set_offset(offset_file, offset)


def wall(t):
    """The programs' wall clock at our time t."""
    return t + offset


class Copy:
    pass


copies = {}
for label, quiet in (("on", True), ("off", False)):
    c = Copy()
    c.label, c.quiet = label, quiet
    c.folder = os.path.join(work, "quiet-" + label)
    os.makedirs(c.folder)
    with open(os.path.join(c.folder, "selvantora.2sx"), "wb") as f:
        f.write(settings(quiet))
    with open(os.path.join(c.folder, "bowl.wav"), "wb") as f:
        f.write(strike_wav)
    c.sink = "quiet-" + label
    subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=" + c.sink,
                    "rate=%d" % RATE], check=True, stdout=subprocess.DEVNULL)
    c.recording = Recording(c.sink)
    env = dict(os.environ, PULSE_SINK=c.sink, LD_PRELOAD=shift_lib,
               WALL_CLOCK_SHIFT_FILE=offset_file)
    c.proc = start([program], cwd=c.folder, env=env, stdout=subprocess.DEVNULL,
                   stderr=open(os.path.join(work, label + ".log"), "w"))
    copies[label] = c

for c in copies.values():
    c.window = main_window(check, c.proc)
subprocess.run(["xdotool", "windowmove", "--sync", copies["off"].window, "640", "0"])
time.sleep(1)


def caption(c):
    return subprocess.run(["xdotool", "getwindowname", c.window], capture_output=True,
                          text=True).stdout.strip()


def spoken(c):
    # The window's name as a screen reader reads it.
    return subprocess.run(["/usr/bin/python3", os.path.join(top, "scripts", "window_probe.py"),
                           "frame", str(c.proc.pid)], capture_output=True, text=True).stdout.strip()


# The meditation of the copy with the choice on starts from its Start button,
# reached by the keyboard: focus starts on the first list, eight tabs on.
on = copies["on"]
# What a screen reader is told of the window's name as the caption changes.
told = start(["/usr/bin/python3", os.path.join(top, "scripts", "window_probe.py"), "told",
              str(on.proc.pid)], stdout=subprocess.PIPE, text=True)
if told.stdout.readline().strip() != "listening":
    give_up("nothing listens on the accessibility bus")
subprocess.run(["xdotool", "windowactivate", "--sync", on.window])
subprocess.run(["xdotool", "key", "--window", on.window, "--delay", "20"] + ["Tab"] * 8 +
               ["space"])
med_started = time.time()
time.sleep(1)
expect(len(on.recording.between(med_started - 0.5, med_started + 1)) == 1,
       "the meditation's start bell rings, with no one busy")


# --- the ways of being busy ------------------------------------------------

class Busy:
    def __init__(self, words):
        self.words = words

    def __enter__(self):
        self.begin()
        return self

    def __exit__(self, *_):
        self.end()


def recording_from_mic():
    """Whether a stream records from the null source (our own from monitors do not)."""
    pactl = lambda *a: subprocess.run(["pactl", "list", "short"] + list(a), capture_output=True,
                                      text=True).stdout.splitlines()
    mic = [line.split()[0] for line in pactl("sources") if line.split()[1:2] == ["mic"]]
    return any(line.split()[1:2] == mic for line in pactl("source-outputs"))


class Call(Busy):
    def begin(self):
        self.proc = start(["parecord", "-d", "mic", os.devnull])
        for _ in range(100):
            if recording_from_mic():
                return
            time.sleep(0.05)
        give_up("parecord did not start recording from the null source")

    def end(self):
        stop(self.proc)


FULL_SCREEN_WINDOW = r'''
import sys, time
from Xlib import X, display, protocol
d = display.Display()
root = d.screen().root
w = root.create_window(0, 0, 400, 300, 0, d.screen().root_depth, X.InputOutput, X.CopyFromParent,
                       background_pixel=d.screen().black_pixel)
w.set_wm_name("Slides")
w.change_property(d.intern_atom("_NET_WM_STATE"), d.intern_atom("ATOM"), 32,
                  [d.intern_atom("_NET_WM_STATE_FULLSCREEN")])
w.map()
d.sync()
print(w.id, flush=True)
while True:
    d.next_event()
'''


class FullScreen(Busy):
    def begin(self):
        self.proc = start(["/usr/bin/python3", "-c", FULL_SCREEN_WINDOW], stdout=subprocess.PIPE,
                          text=True)
        window = int(self.proc.stdout.readline())
        for _ in range(100):
            active = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], capture_output=True,
                                    text=True).stdout
            state = subprocess.run(["xprop", "-id", str(window), "_NET_WM_STATE"],
                                   capture_output=True, text=True).stdout
            if ("0x%x" % window) in active and "FULLSCREEN" in state:
                return
            time.sleep(0.05)
        give_up("the full-screen window is not focused and full screen: %s %s" % (active, state))

    def end(self):
        stop(self.proc)


def mock(name, path, interface, *calls):
    """A mocked service on the session bus, set up by the Mock interface's calls."""
    proc = start(["/usr/bin/python3", "-m", "dbusmock", name, path, interface],
                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=" + name, path,
                           "org.freedesktop.DBus.Peer.Ping"], capture_output=True).returncode == 0:
            break
        time.sleep(0.05)
    for call in calls:
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=" + name, path,
                        "org.freedesktop.DBus.Mock." + call[0]] + list(call[1:]), check=True,
                       stdout=subprocess.DEVNULL)
    return proc


class Inhibited(Busy):
    def begin(self):
        self.proc = mock("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications",
                         ("AddProperty", "string:org.freedesktop.Notifications",
                          "string:Inhibited", "variant:boolean:true"))

    def end(self):
        stop(self.proc)


class NoBanners(Busy):
    def begin(self):
        self.proc = mock("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                         "org.freedesktop.portal.Settings",
                         ("AddMethod", "string:org.freedesktop.portal.Settings",
                          "string:ReadOne", "string:ss", "string:v",
                          "string:ret = dbus.Boolean(not (args[0] == "
                          "'org.gnome.desktop.notifications' and args[1] == 'show-banners'), "
                          "variant_level=1)"))

    def end(self):
        stop(self.proc)


class NotBusy(Busy):
    def begin(self):
        pass

    def end(self):
        pass


CASES = [
    ("no one busy", NotBusy(None)),
    ("in a call (parecord on a null source)", Call("in a call")),
    ("full screen (a focused window under openbox)", FullScreen("full screen")),
    ("do not disturb (a notification server, Inhibited)", Inhibited("do not disturb")),
    ("do not disturb (the portal's show-banners false)", NoBanners("do not disturb")),
]

for k, (what, busy) in enumerate(CASES):
    print("== %s ==" % what, flush=True)
    quarter = first_quarter + 15 * 60 * k
    with busy:
        # The clock set to 3 s before the quarter hour.
        offset = quarter - 3 - time.time()
        set_offset(offset_file, offset)
        at = quarter - offset  # our time of the quarter hour
        time.sleep(max(0, at + 2.5 - time.time()))
        title = caption(on)
        said = spoken(on)
        if busy.words == "in a call":  # a picture of it, as the user sees it
            geometry = dict(line.split("=") for line in subprocess.run(
                ["xdotool", "getwindowgeometry", "--shell", on.window], capture_output=True,
                text=True).stdout.split())
            subprocess.run(["import", "-window", "root", "-crop", "%sx%s+%d+%d" % (
                geometry["WIDTH"], int(geometry["HEIGHT"]) + 40, int(geometry["X"]),
                max(0, int(geometry["Y"]) - 40)), "+repage",
                os.path.join(top, "build", "release", "quiet-caption.png")])
    # Free again within the minute: a bell put off, not dropped, would ring now.
    time.sleep(2)
    heard = {label: c.recording.between(at - 0.2, time.time()) for label, c in copies.items()}
    expect(len(heard["off"]) == 1, "choice off: the quarter bell rings (%d heard)" % len(heard["off"]))
    if busy.words is None:
        expect(len(heard["on"]) == 1, "choice on, no one busy: the quarter bell rings")
        expect(title == TITLE, "the caption is the window's own: %r" % title)
    else:
        expect(not heard["on"], "choice on: the quarter bell is kept quiet (%d heard)" % len(heard["on"]))
        want = "%s (bell kept quiet: %s)" % (TITLE, busy.words)
        expect(title == want, "the caption says why: %r" % title)
        expect(said == want, "and so does the window's name to a screen reader: %r" % said)
    # The clock moved on past the minute (as it would pass, and the bells'
    # minute is let go): the caption is the window's own again.
    offset = quarter + 60.2 - time.time()
    set_offset(offset_file, offset)
    time.sleep(1.5)
    expect(caption(on) == TITLE, "after the minute the caption is the window's own: %r"
           % caption(on))
    expect(spoken(on) == TITLE, "and so is its name to a screen reader: %r" % spoken(on))
    expect(caption(copies["off"]) == TITLE, "the copy with the choice off keeps its caption")

# The meditation's end bell, due while the user is in a call: it rings.
print("== the end bell, in a call ==", flush=True)
with Call("in a call"):
    end = med_started + 120
    time.sleep(max(0, end + 9 - time.time()))
strikes = on.recording.between(end - 1, end + 9)
stop(told)
heard_names = told.stdout.read().splitlines()
reasons = ["%s (bell kept quiet: %s)" % (TITLE, b.words) for _, b in CASES if b.words]
expect(all(r in heard_names for r in reasons) and heard_names[-1:] == [TITLE],
       "a screen reader was told each caption, and the window's own after it: %r"
       % sorted(set(heard_names)))
expect(len(strikes) == 3, "the end bell's three strikes ring while in a call (%d heard)"
       % len(strikes))
for c in copies.values():
    expect(c.proc.poll() is None, "%s: the program runs on" % c.label)
    c.proc.terminate()
    c.proc.wait()
with open(os.path.join(on.folder, "selvantora.2sx"), "rb") as f:
    saved = f.read()
expect(saved[:2] == b"\x04\x00" and saved[-4:] == b"\x01\x00\x00\x00",
       "the choice is saved: version 4, field 21 set (%d bytes)" % len(saved))
with open(os.path.join(copies["off"].folder, "selvantora.2sx"), "rb") as f:
    expect(f.read() == settings(False), "the file without the choice comes back byte for byte")
check.finish()
