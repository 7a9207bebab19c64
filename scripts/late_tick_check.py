#!/usr/bin/python3
"""The quarter bell after a late tick, lived through on the real program (see
scripts/late-tick-check, which builds what it needs and runs this):

    late_tick_check.py PROGRAM WALL_CLOCK_PRELOAD
"""
import datetime
import os
import signal
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import Check, Session  # noqa: E402
from checks.desktop import main_window  # noqa: E402
from checks.sound import RATE, Recording, strike_wav  # noqa: E402
from wall_clock import set_offset  # noqa: E402

PROGRAM, shift_lib = sys.argv[1:3]
top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
check = Check("late tick check")
expect, give_up = check.expect, check.give_up
# Two displays with openbox each: the covered have one of their own, so the
# cover hides none of the others.
session = Session(check, screen="1920x1080x24", bus=False).__enter__()
work, seen_display = session.work, os.environ["DISPLAY"]
covered_display = session.new_display("1920x1080x24")[1]
check.start(["openbox"], env=dict(os.environ, DISPLAY=covered_display),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1)


def run(*cmd, display=seen_display):
    return subprocess.run(cmd, env=dict(os.environ, DISPLAY=display), capture_output=True,
                          text=True)


# The quarter hour every copy's clock is brought to (any will do), and how
# a moment of it reads: minute and second.
now = datetime.datetime.now()
quarter = (now.replace(minute=now.minute // 15 * 15, second=0, microsecond=0) +
           datetime.timedelta(minutes=30)).timestamp()


def reads(t):
    local = datetime.datetime.fromtimestamp(t)
    return "%02d:%06.3f" % (local.minute, local.second + local.microsecond / 1e6)


# A 30 ms strike for the meditation, so the quarter bell 0.15 s after the
# end bell's last strike starts after silence; the quarter bell is the chime.
strike_wav = strike_wav()
# Custom meditation 2 minutes, selected, no delay, its sound the first in the
# list (bowl.wav); clock bells on, each the chime.
name = lambda t: bytes([len(t)]) + t.encode()
settings = struct.pack("<H5i6i", 3, 3, 0, 13, 0, 0, 0, 2, 3, 0, 1, 0)
settings += name("Internal Chime") * 3 + struct.pack("<ii", 30, 1) + b"\0\0" * 3

STATES = ("visible", "minimised", "covered")
CASES = ("stopped", "clock set", "end bell")


class Copy:
    recording = None


copies = []
for state in STATES:
    for case in CASES:
        c = Copy()
        c.state, c.case = state, case
        c.name = "%s-%s" % (state, case.replace(" ", "-"))
        c.display = covered_display if state == "covered" else seen_display
        c.folder = os.path.join(work, c.name)
        os.makedirs(c.folder)
        with open(os.path.join(c.folder, "selvantora.2sx"), "wb") as f:
            f.write(settings)
        with open(os.path.join(c.folder, "bowl.wav"), "wb") as f:
            f.write(strike_wav)
        c.sink = "late-" + c.name
        run("pactl", "load-module", "module-null-sink", "sink_name=" + c.sink, "rate=%d" % RATE)
        # Far enough from the quarter hour that no clock bell rings before it.
        c.offset_file = os.path.join(work, c.name + ".offset")
        c.offset = quarter - 100 - time.time()
        set_offset(c.offset_file, c.offset)
        env = dict(os.environ, DISPLAY=c.display, PULSE_SINK=c.sink, LD_PRELOAD=shift_lib,
                   WALL_CLOCK_SHIFT_FILE=c.offset_file)
        c.proc = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", PROGRAM], cwd=c.folder,
                                  env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        copies.append(c)

cover = None
try:
    for c in copies:
        c.window = main_window(check, c.proc, display=c.display)
    # The visible side by side, none wholly covered by another.
    for i, c in enumerate(x for x in copies if x.state == "visible"):
        run("xdotool", "windowmove", "--sync", c.window, str(i * 640), "0")
    time.sleep(1)

    # Each meditation starts from its Start button, reached by the keyboard,
    # before its window is minimised or covered; its start bell says it did.
    meditating = [c for c in copies if c.case == "end bell"]
    for c in meditating:
        c.recording = Recording(c.sink)
    time.sleep(1)
    for c in meditating:
        run("xdotool", "windowactivate", "--sync", c.window, display=c.display)
        keys = time.time()
        run("xdotool", "key", "--delay", "20", *["Tab"] * 8, "space", display=c.display)
        c.clicked = time.time()
        # The first sound of a program can come late; the meditation does not.
        while not [t for t in c.recording.onsets if t > keys] and time.time() < c.clicked + 3:
            time.sleep(0.05)
        c.recording.stop()
        if not [t for t in c.recording.onsets if t > keys]:
            give_up("%s: no start bell after the click on Start" % c.name)
        # Its end bell's hold ends 120 s and 3 + 4 s later: the clock set so
        # that reads 59.85, where a tick once a second that kept a quarter of
        # its period clear would skip second 0, and one twice a second not.
        c.offset = quarter - 0.15 - (c.clicked + 127.0)
        set_offset(c.offset_file, c.offset)
        if c.state == "minimised":
            for m in copies:
                if m.state == "minimised":
                    run("xdotool", "windowminimize", "--sync", m.window, display=m.display)
    cover = subprocess.Popen(["/usr/bin/python3", os.path.join(top, "scripts", "window_probe.py"),
                              "cover"], env=dict(os.environ, DISPLAY=covered_display),
                             stdout=subprocess.PIPE, text=True)
    cover.stdout.readline()

    # The others, one after another while the meditations run, each clock
    # set a few seconds ahead so that its ticks have their phase again.
    steps, at = [], time.time() + 9
    for case in ("stopped", "clock set"):
        for c in (x for x in copies if x.case == case):
            at += 4
            if case == "stopped":
                c.offset = quarter - at  # the quarter hour comes at `at`
                set_offset(c.offset_file, c.offset)
                steps += [(at - 1.1, "stop", c), (at - 0.2, "continue", c)]
            else:
                # A tick comes just after `at`, which reads 10 s before the
                # quarter hour; 0.3 s before it, the clock is set so it reads 59.80.
                c.offset = quarter - 10 - at
                set_offset(c.offset_file, c.offset)
                c.next_offset = quarter - 0.2 - (at + 0.002)
                steps += [(at - 0.3, "set", c)]
            steps += [(at - 3, "record", c), (at + 1.8, "stop recording", c)]
    for c in meditating:
        due = quarter - c.offset
        steps += [(due - 9, "record", c), (due - 6, "set to the strike", c),
                  (due + 1.8, "stop recording", c)]

    # Meanwhile, that each is as it is meant to be: its main thread wakes for
    # the tick twice a second when seen, once when unseen (from 2 s on, once
    # the start bells' streams are closed).
    time.sleep(2)
    wakes = {}
    for moment in (0, 1):
        for c in copies:
            with open("/proc/%d/task/%d/status" % (c.proc.pid, c.proc.pid)) as f:
                count = next(int(l.split()[1]) for l in f if l.startswith("voluntary_ctxt"))
            wakes[c.name] = count - wakes.get(c.name, 0)
        if moment == 0:
            time.sleep(5)
    for c in copies:
        per_second = wakes[c.name] / 5
        expect((per_second > 1.5) == (c.state == "visible"),
               "%s, %s: the tick wakes the program %.2f times a second" %
               (c.state, c.case, per_second))

    for when, what, c in sorted(steps, key=lambda s: s[0]):
        time.sleep(max(0.0, when - time.time()))
        if what == "stop":
            c.proc.send_signal(signal.SIGSTOP)
            c.stopped = time.time() + c.offset
        elif what == "continue":
            with open("/proc/%d/stat" % c.proc.pid) as f:
                c.was_stopped = f.read().rsplit(")", 1)[1].split()[0] == "T"
            c.proc.send_signal(signal.SIGCONT)
            c.continued = time.time() + c.offset
        elif what == "set":
            c.offset = c.next_offset
            set_offset(c.offset_file, c.offset)
        elif what == "record":
            c.recording = Recording(c.sink)
        elif what == "set to the strike":
            # The clock set from the click is off by what the program took to
            # start the meditation; set again, by the end bell's first strike,
            # while the bell holds the program, so the hold ends at 59.85.
            due = quarter - c.offset
            first = [t for t in c.recording.onsets if t > due - 9]
            if first:
                c.offset = quarter - 0.15 - (first[0] + 7.0)
                set_offset(c.offset_file, c.offset)
        else:
            c.recording.stop()
finally:
    if cover is not None:
        cover.terminate()
        cover.wait()
    for c in copies:
        if c.recording is not None:
            c.recording.stop()
        c.proc.send_signal(signal.SIGCONT)
        c.proc.kill()
        c.proc.wait()

for c in copies:
    # The moments heard, as the copy's clock read them.
    heard = [t + c.offset for t in c.recording.onsets]
    if c.case == "stopped":
        how = "held from %s to %s" % (reads(c.stopped), reads(c.continued))
        if not c.was_stopped:
            expect(False, "%s, %s: the program was not stopped" % (c.state, c.case))
            continue
    elif c.case == "clock set":
        how = "the clock set to read 59.80 at a tick"
    else:
        strikes = [t for t in heard if t < quarter - 0.05]
        how = "the end bell struck at %s" % ", ".join(reads(t) for t in strikes)
        # Set up where a late tick can skip second 0: the hold ends in the
        # last quarter of second 59.
        if len(strikes) != 3 or not quarter - 0.25 < strikes[-1] < quarter - 0.01:
            expect(False, "%s, %s: not set up (%s)" % (c.state, c.case, how))
            continue
    bell = [t - quarter for t in heard if t >= quarter - 0.05]
    if bell:
        expect(bell[0] <= 0.4, "%s, %s: the quarter bell at %+.3f s (%s)" %
               (c.state, c.case, bell[0], how))
    else:
        expect(False, "%s, %s: no quarter bell (%s)" % (c.state, c.case, how))
check.finish()
