#!/usr/bin/python3
"""Light until a bell needs more, lived through on the real program (see
scripts/light-check, which builds what it needs and runs this):

    light_check.py PROGRAM WALL_CLOCK_PRELOAD
"""
import datetime
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import Check, Session  # noqa: E402
from checks.sound import Recording  # noqa: E402
from wall_clock import set_offset  # noqa: E402

PROGRAM, shift_lib = sys.argv[1:3]
check = Check("light check")
expect = check.expect
# A virtual display with openbox, a session bus and a sound server with a
# second null sink for the copy whose zone changes.
work = Session(check, screen="1024x768x24").__enter__().work
subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=zone", "rate=48000"],
               check=True, stdout=subprocess.DEVNULL)


def names(folder, read):
    found = []
    for entry in os.listdir(folder):
        try:
            found.append(read(os.path.join(folder, entry)))
        except OSError:
            pass
    return found


def children(pid):
    """The program's child processes: its bell process, while it runs."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if entry.isdigit() and int(fields[1]) == pid:
            found.append((int(entry), fields[0]))  # and its state: Z for one not reaped
    return found


def state(pid):
    with open("/proc/%d/maps" % pid) as f:
        maps = f.read()
    threads = names("/proc/%d/task" % pid, lambda t: open(t + "/comm").read().strip())
    descriptors = names("/proc/%d/fd" % pid, os.readlink)
    clients = subprocess.run(["pactl", "list", "clients"], capture_output=True, text=True).stdout
    kids = children(pid)
    bell = {"running": False, "library": False, "connected": False, "sound_threads": 0}
    if len(kids) == 1 and kids[0][1] != "Z":
        helper = kids[0][0]
        try:
            with open("/proc/%d/maps" % helper) as f:
                bell["running"] = True
                bell["library"] = "libpulse.so" in f.read()
            bell["connected"] = 'application.process.id = "%d"' % helper in clients
            bell["sound_threads"] = names(
                "/proc/%d/task" % helper, lambda t: open(t + "/comm").read().strip()).count(
                    "threaded-ml")  # the client library's own
        except OSError:
            pass
    return {
        "library": "libpulse.so" in maps,
        "plugins": sorted({l.rsplit("/", 1)[-1] for l in maps.splitlines() if "/imageformats/" in l}),
        "connected": 'application.process.id = "%d"' % pid in clients,
        "children": kids,
        "bell": bell,
        "threads": len(threads),
        "descriptors": len(descriptors),
    }


def window_of(pid):
    for _ in range(400):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.05)
    return None


folder = os.path.join(work, "bells")
os.makedirs(folder)
name = lambda t: bytes([len(t)]) + t.encode()
with open(os.path.join(folder, "selvantora.2sx"), "wb") as f:
    # Clock bells on, each the chime; nothing else runs.
    f.write(struct.pack("<H5i6i", 3, 3, 0, 4, 0, 1, 0, 25, 3, 0, 1, 0) +
            name("Internal Chime") * 3 + struct.pack("<ii", 30, 1) + b"\0\0" * 3)
now = datetime.datetime.now()
quarter = (now.replace(minute=now.minute // 15 * 15, second=0, microsecond=0) +
           datetime.timedelta(minutes=30)).timestamp()
started = time.time()
due = started + 16
offset_file = os.path.join(work, "offset")
set_offset(offset_file, quarter - due)
rec = Recording("bells")

# The copy whose zone changes: its own /etc, the link naming UTC; TZ unset.
etc = os.path.join(work, "etc")
subprocess.run(["cp", "-a", "/etc", etc], check=True)
def zone_link(zone):
    os.symlink("/usr/share/zoneinfo/" + zone, os.path.join(etc, "localtime.new"))
    os.replace(os.path.join(etc, "localtime.new"), os.path.join(etc, "localtime"))
zone_link("Etc/UTC")
zone_due = (int(time.time()) // 60 + 1) * 60
while zone_due < time.time() + 30:
    zone_due += 60
india = datetime.datetime.fromtimestamp(zone_due, datetime.timezone(datetime.timedelta(hours=5,
                                                                                       minutes=30)))
zone_folder = os.path.join(work, "zone")
os.makedirs(zone_folder)
with open(os.path.join(zone_folder, "selvantora.2sx"), "wb") as f:
    # Daily alarm bells on, one every day at that minute of India's day, the chime.
    f.write(struct.pack("<H5i6i", 3, 3, 0, 4, 0, 1, 0, 25, 3, 0, 0, 1) +
            name("Internal Chime") * 3 + struct.pack("<ii", 30, 1) +
            struct.pack("<HH", 1, india.hour * 60 + india.minute) + struct.pack("<H", 1) +
            name("Internal Chime") + struct.pack("<HH", 1, 0))
zone_rec = Recording("zone")
unshare = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-rm"]
zone_env = dict(os.environ, PULSE_SINK="zone")
zone_env.pop("TZ", None)
zone_proc = subprocess.Popen(
    unshare + ["--propagation", "private", "sh", "-c", 'mount --bind "$0" /etc && exec "$@"', etc,
               "setpriv", "--pdeathsig", "KILL", PROGRAM],
    cwd=zone_folder, env=zone_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
proc = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", PROGRAM], cwd=folder,
                        env=dict(os.environ, LD_PRELOAD=shift_lib,
                                 WALL_CLOCK_SHIFT_FILE=offset_file),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    if window_of(proc.pid) is None:
        check.give_up("no window")
    # unshare, sh and setpriv each become the next: the process is the program.
    zone_window = window_of(zone_proc.pid)
    if zone_window is None:
        check.give_up("no window of the copy whose zone changes")
    subprocess.run(["xdotool", "windowminimize", "--sync", zone_window])
    time.sleep(max(0, started + 10 - time.time()))
    idle = state(proc.pid)
    print("10 s after start: %s" % idle)
    expect(not idle["library"], "10 s after start, the sound library is not loaded")
    expect(not idle["connected"] and not idle["children"],
           "10 s after start, no bell process and no connection to the sound server")
    expect(not idle["plugins"], "10 s after start, no image plugin is loaded (%s)"
           % (", ".join(idle["plugins"]) or "none"))

    time.sleep(max(0, due - 1.5 - time.time()))
    ready = state(proc.pid)
    print("1.5 s before the quarter: %s" % ready)
    bell = ready["bell"]
    expect(bell["running"] and bell["library"] and bell["connected"] and bell["sound_threads"] == 1,
           "1.5 s before the quarter, the bell process has the sound library, connected, with "
           "its thread")
    expect(not ready["library"] and not ready["connected"],
           "1.5 s before the quarter, the program itself has no sound library or connection")

    time.sleep(max(0, zone_due - 8 - time.time()))
    zone_link("Asia/Kolkata")
    print("the zone link now names Asia/Kolkata; the alarm is due at %s there"
          % india.strftime("%H:%M"))

    time.sleep(max(0, due + 20 + 2 + 4 - time.time(), zone_due + 2 - time.time()))
    after = state(proc.pid)
    print("the bell heard out: %s" % after)
    expect(not after["children"], "the bell heard out, the bell process has ended, reaped")
    expect(not after["connected"] and not after["library"],
           "the bell heard out, no connection, and the program never loaded the sound library")
    expect(after["threads"] <= idle["threads"] and after["descriptors"] <= idle["descriptors"],
           "the bell heard out, %d threads and %d descriptors, no more than before it"
           % (after["threads"], after["descriptors"]))
finally:
    proc.kill()
    zone_proc.kill()
    rec.stop()
    zone_rec.stop()

lags = [t - due for t in rec.onsets]
print("bells heard at (s from the quarter): %s" % ["%.3f" % x for x in lags])
expect(len(lags) == 1 and -0.05 <= lags[0] <= 0.4,
       "the quarter bell, one, heard within 400 ms of its second")
zone_lags = [t - zone_due for t in zone_rec.onsets]
print("alarm bells heard at (s from the alarm's minute): %s" % ["%.3f" % x for x in zone_lags])
expect(len(zone_lags) == 1 and -0.05 <= zone_lags[0] <= 0.4,
       "minimised, the time zone changed: the alarm, one, heard within 400 ms of its second")
check.finish()
