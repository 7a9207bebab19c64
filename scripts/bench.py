#!/usr/bin/env python3
"""Measures the real program under a virtual display and a PulseAudio server
with null sinks: start-up, memory, idle cost, bell punctuality and sound
start, next to three desktop timers that Debian ships. Prints one table of
medians and writes the raw figures to bench-results/.

Run through scripts/bench, which installs what this needs and builds the
optimised program first.
"""
import datetime
import json
import math
import os
import platform
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

import wall_clock

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = os.environ.get("BENCH_PROGRAM") or os.path.join(TOP, "build", "release", "selvantora")
REFERENCE = os.path.join(TOP, "build", "release", "bench-reference")
TITLE = "Selvantora Meditation Timer"
RATE = 48000
TICKS = os.sysconf("SC_CLK_TCK")
# Moves the wall clock alone; scripts/bench builds it.
WALL_CLOCK_SHIFT = os.path.join(TOP, "build", "release", "wall_clock_shift.so")
RUNS = 5

work = tempfile.mkdtemp(prefix="selvantora-bench-")
env = dict(os.environ)
procs = []


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def run(*cmd, **kw):
    return subprocess.run(cmd, env=kw.pop("env", env), capture_output=True, text=True, **kw)


# --- The desktop: a virtual display and a sound server ------------------------------

SINKS = ["idle", "busy", "test", "clock", "tone"] + ["med%d" % i for i in range(RUNS)]


def start_desktop():
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    env.update(XDG_RUNTIME_DIR=runtime, PULSE_RUNTIME_PATH=os.path.join(runtime, "pulse"),
               HOME=work, QT_QPA_PLATFORM="xcb")
    env.pop("WAYLAND_DISPLAY", None)
    args = ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-n",
            "--load=module-native-protocol-unix"]
    args += ["--load=module-null-sink sink_name=%s rate=%d" % (s, RATE) for s in SINKS]
    procs.append(subprocess.Popen(args, env=env, stderr=subprocess.DEVNULL))
    for _ in range(100):
        if run("pactl", "info").returncode == 0:
            break
        time.sleep(0.1)
    display = next(n for n in range(91, 200) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
    # Without -noreset it resets as its last client leaves, and a program
    # starting meanwhile cannot connect (Qt then aborts).
    procs.append(subprocess.Popen(["Xvfb", ":%d" % display, "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp", "-noreset"], stderr=subprocess.DEVNULL))
    env["DISPLAY"] = ":%d" % display
    for _ in range(100):
        if run("xdpyinfo").returncode == 0:
            break
        time.sleep(0.05)
    # A session bus, as every desktop has: a program without one starts its
    # own through dbus-launch (workrave crashes). The peers get one each
    # (dbus-run-session), as single-instance programs would otherwise meet.
    bus = os.path.join(runtime, "bus")
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + bus
    procs.append(subprocess.Popen(["dbus-daemon", "--session", "--nofork",
                                   "--address=" + env["DBUS_SESSION_BUS_ADDRESS"]], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    for _ in range(100):
        if os.path.exists(bus):
            break
        time.sleep(0.05)
    time.sleep(1)  # a fresh server's monitors record nothing for a moment


class Recording:
    """The sound a sink played, as signed 16-bit mono samples, with the wall
    time at which each piece arrived: a null sink's monitor can start late or
    pause while its sink is idle, so sample counts alone do not tell the time."""

    CHUNK = 2 * RATE // 200  # 5 ms

    def __init__(self, sink, latency_ms=5):
        self.chunks = []  # (wall time of arrival, bytes)
        self.proc = subprocess.Popen(
            ["parec", "--latency-msec=%d" % latency_ms, "-d", sink + ".monitor", "--format=s16le",
             "--rate=%d" % RATE, "--channels=1"], env=env, stdout=subprocess.PIPE, bufsize=0)
        self.reader = threading.Thread(target=self._read)
        self.reader.start()

    def _read(self):
        while True:
            data = self.proc.stdout.read(self.CHUNK)
            if not data:
                return
            self.chunks.append((time.time(), data))

    def stop(self):
        self.proc.send_signal(signal.SIGINT)
        self.proc.wait()
        self.reader.join()

    def plays(self, count):
        """The recording cut into the sounds it holds, by their samples rather
        than by arrival times (a monitor's first pieces can arrive in a burst):
        each from 0.2 s before its first loud sample after 50 ms of quiet, up
        to the next one. None for each sound expected but not found."""
        data = b"".join(d for _, d in self.chunks)
        x = struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])
        starts, quiet = [], RATE
        for i, v in enumerate(x):
            if abs(v) > 1000 and quiet >= RATE // 20:
                starts.append(i)
            quiet = 0 if abs(v) > 300 else quiet + 1
        pieces = []
        for k, start in enumerate(starts):
            end = starts[k + 1] - RATE // 5 if k + 1 < len(starts) else len(x)
            pieces.append(data[max(0, start - RATE // 5) * 2:end * 2])
        return (pieces + [None] * count)[:count]

    def onsets(self):
        """Wall-clock times at which a sound starts: the level of 5 ms of sound
        jumps well above what it was a moment before."""
        samples, ends = [], []  # ends: (index after a chunk's last sample, its arrival)
        for arrived, data in self.chunks:
            n = len(data) // 2
            samples.extend(struct.unpack("<%dh" % n, data[:n * 2]))
            ends.append((len(samples), arrived))

        def wall(index):
            # A sample reached us when the chunk holding it did, less what followed it.
            for end, arrived in ends:
                if index < end:
                    return arrived - (end - index) / RATE
            return ends[-1][1] if ends else 0.0

        win = RATE // 200
        levels = []
        for i in range(0, len(samples) - win, win):
            chunk = samples[i:i + win]
            levels.append(math.sqrt(sum(x * x for x in chunk) / win) / 32767)
        found, last = [], -1.0
        for i, level in enumerate(levels):
            before = max(levels[max(0, i - 20):max(0, i - 2)] or [0])
            t = i * win / RATE
            if level > 0.02 and level > 2.5 * before + 0.005 and t - last > 0.5:
                first = next((k for k in range(i * win, i * win + win) if abs(samples[k]) > 200),
                             i * win)
                found.append(wall(first))
                last = t
        return found


# --- Programs ---------------------------------------------------------------------

def settings(folder, **kw):
    """A settings file: custom meditation time, list positions, options."""
    name = lambda t: bytes([len(t)]) + t.encode()
    data = struct.pack("<H5i6i", 3, kw.get("rem_pos", 3), 0, kw.get("med_pos", 4),
                       kw.get("med_sound", 0),
                       kw.get("delay_pos", 1), kw.get("auto_start", 0), kw.get("custom_med", 25),
                       3, 0, kw.get("clock_bells", 0), 0)
    data += name("Internal Chime") * 3 + struct.pack("<ii", 30, 1) + b"\0\0" * 3
    with open(os.path.join(folder, "selvantora.2sx"), "wb") as f:
        f.write(data)


def session_child(cmd):
    """The name of the program a session bus was started for, if any."""
    return cmd[-1] if cmd[0] == "dbus-run-session" else None


def app_pid(p, name):
    """The program's own process: for a peer started through a session bus,
    the child of that name in its process group."""
    if name is None:
        return p.pid
    for _ in range(500):
        r = run("pgrep", "-g", str(p.pid), "-x", name[:15])
        if r.stdout.strip():
            return int(r.stdout.split()[0])
        time.sleep(0.01)
    return p.pid


def launch(cmd, sink="idle", extra=None, folder=None):
    folder = folder or tempfile.mkdtemp(dir=work)
    e = dict(env, PULSE_SINK=sink, **(extra or {}))
    started = time.monotonic()
    # What a program says before it ends early is kept beside its settings.
    with open(os.path.join(folder, "stderr.txt"), "w") as errors:
        p = subprocess.Popen(cmd, cwd=folder, env=e, stdout=subprocess.DEVNULL, stderr=errors,
                             start_new_session=True)
    procs.append(p)
    return p, started, folder


def said(folder):
    try:
        with open(os.path.join(folder, "stderr.txt")) as f:
            return f.read()[-2000:]
    except OSError:
        return ""


def window_of(pid, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        r = run("xdotool", "search", "--onlyvisible", "--pid", str(pid))
        if r.stdout.strip():
            return r.stdout.split()[0], time.monotonic()
        time.sleep(0.002)
    return None, None


def keys(window, *names):
    run("xdotool", "windowfocus", "--sync", window)
    run("xdotool", "key", "--delay", "15", *names)


def stop(p):
    if p.poll() is None:
        os.killpg(p.pid, signal.SIGTERM)
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)


def cpu_ms(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / TICKS


def cpu_ns_ms(pid):
    """CPU time in ms at nanosecond resolution: the scheduler's own count for
    each thread (the tick-based one moves in 10 ms steps)."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total / 1e6


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def smaps(pid):
    """Resident, proportional and private dirty memory in MB, from one
    reading of the kernel's totals."""
    found = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("Rss", "Pss", "Private_Dirty"):
                found[key] = int(rest.split()[0]) / 1024.0
    return found.get("Rss", float("nan")), found.get("Pss", float("nan")), \
        found.get("Private_Dirty", float("nan"))


def loaded(pid):
    """What is loaded and open: the sound library, image plugins, threads,
    descriptors."""
    with open("/proc/%d/maps" % pid) as f:
        maps = f.read()
    return {"sound_library": "libpulse.so" in maps,
            "image_plugins": sorted({line.rsplit("/", 1)[-1] for line in maps.splitlines()
                                     if "/imageformats/" in line}),
            "threads": len(os.listdir("/proc/%d/task" % pid)),
            "descriptors": len(os.listdir("/proc/%d/fd" % pid))}


def bell_process(pid):
    """The program's bell process, while one runs."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                name, _, rest = f.read().partition(") ")
        except OSError:
            continue
        if name.endswith("(selvantora-bell") and int(rest.split()[1]) == pid:
            return int(entry)
    return None


def wakeups(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if "ctxt_switches" in line:
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


# --- The measurements ----------------------------------------------------------------

results = {}


def median(values):
    values = [v for v in values if v is not None and not math.isnan(v)]
    return statistics.median(values) if values else float("nan")


def startup(name, cmd, extra=None):
    """Exec to the window shown, and the CPU all the program's threads have
    spent by then (its first frame)."""
    times, cpu = [], []
    for _ in range(RUNS):
        p, started, _ = launch(cmd, extra=extra)
        pid = app_pid(p, session_child(cmd))
        window, at = window_of(pid)
        if window:
            times.append((at - started) * 1000)
            try:
                cpu.append(cpu_ns_ms(pid))
            except OSError:
                pass
        time.sleep(1.0)
        stop(p)
    results.setdefault(name, {}).update(startup_ms=times, first_frame_cpu_ms=cpu)
    log("start-up of %s: %s ms, CPU %s ms" % (name, ["%.0f" % t for t in times],
                                              ["%.0f" % t for t in cpu]))


def resident(name, cmd, extra=None, setup=None, minutes=10):
    """Memory after 10 s and after `minutes`, and CPU and wake-ups per minute between."""
    p, started, folder = launch(cmd, sink="busy" if setup else "idle", extra=extra,
                                folder=prepare(setup))
    pid = app_pid(p, session_child(cmd))
    window, _ = window_of(pid, timeout=60)
    if setup and window:
        setup(window)
    r = results.setdefault(name, {})
    try:
        time.sleep(max(0, 10 - (time.monotonic() - started)))
        r["rss_10s_mb"], r["pss_10s_mb"], r["private_dirty_10s_mb"] = smaps(pid)
        time.sleep(max(0, 60 - (time.monotonic() - started)))
        cpu, wake = [], []
        for _ in range(minutes - 1):
            c0, w0, t0 = cpu_ms(pid), wakeups(pid), time.monotonic()
            time.sleep(60)
            dt = time.monotonic() - t0
            cpu.append((cpu_ms(pid) - c0) * 60 / dt)
            wake.append((wakeups(pid) - w0) / dt)
        r["cpu_ms_per_min"] = cpu
        r["wakeups_per_s"] = wake
        r["rss_10min_mb"] = rss_mb(pid)
    except (OSError, ValueError):
        log("%s ended early" % name)
        return
    finally:
        stop(p)
    log("%s: %.1f MB, %.1f MB after %d min, %.1f ms CPU/min" %
        (name, r["rss_10s_mb"], r["rss_10min_mb"], minutes, median(r["cpu_ms_per_min"])))


def soak():
    """The meditation's Test Sound pressed 1,000 times, each bell cutting the
    one before: resident memory, open descriptors, threads and the streams the
    program holds on the sound server, after 10 bells and after 1,000, each
    time once the player has fallen idle; and the bell process's memory and
    descriptors while the last of them rang."""
    p, _, _ = launch([PROGRAM], sink="test")
    window, _ = window_of(p.pid)
    keys(window, "Tab", "Tab", "Tab")  # the meditation's Test Sound
    r = results.setdefault("selvantora", {})

    def sample(bells):
        # The bell process, which has rung them all, while the last still rings.
        bell = bell_process(p.pid)
        try:
            ringing = {"bell_rss_mb": smaps(bell)[0], "bell_fds": len(os.listdir("/proc/%d/fd" % bell))}
        except (OSError, TypeError):
            ringing = {"bell_rss_mb": float("nan"), "bell_fds": -1}
        time.sleep(25)  # the chime's 20 s, then the player's idle close
        inputs = [line for line in run("pactl", "list", "short", "sink-inputs").stdout.splitlines()
                  if line.strip()]
        r["soak_%d" % bells] = {
            "rss_mb": rss_mb(p.pid), "fds": len(os.listdir("/proc/%d/fd" % p.pid)),
            "threads": len(os.listdir("/proc/%d/task" % p.pid)), "sink_inputs": len(inputs),
            "bell_process_after": bell_process(p.pid) is not None, **ringing}
        log("after %d bells: %s" % (bells, r["soak_%d" % bells]))

    pressed = 0
    for target in (10, 1000):
        run("xdotool", "windowfocus", "--sync", window)
        while pressed < target:
            run("xdotool", "key", "space")
            pressed += 1
            time.sleep(0.2)
        sample(target)
    stop(p)


def soak_row():
    r = results["selvantora"]
    few, many = r.get("soak_10"), r.get("soak_1000")
    if not few or not many:
        return "| after 1,000 bells | — |%s |" % (" — |" * len(PEERS))
    cell = lambda v: ("%.1f MB, %d fds, %d threads, %d sink inputs (the bell process while the"
                      " last rang: %.1f MB, %d fds; after: %s)" % (
                          v["rss_mb"], v["fds"], v["threads"], v["sink_inputs"],
                          v.get("bell_rss_mb", float("nan")), v.get("bell_fds", -1),
                          "gone" if not v.get("bell_process_after") else "running"))
    return ("| after 10 bells; after 1,000 (resident, descriptors, threads, streams) | %s; %s |%s"
            " the same |" % (cell(few), cell(many), " — |" * len(PEERS)))


def unseen():
    """CPU and wake-ups per idle minute of the program minimised, against the
    same program visible and the bare reference window in the same minutes:
    the program, its clock bells on, alternates between shown and minimised
    each minute, four minutes in all. Wake-ups are the context switches of
    all its threads."""
    folder = tempfile.mkdtemp(dir=work)
    settings(folder, clock_bells=1)
    p, _, _ = launch([PROGRAM], folder=folder)
    q, _, _ = launch([REFERENCE])
    window, _ = window_of(p.pid)
    window_of(q.pid)
    time.sleep(5)
    r = results.setdefault("selvantora", {})
    for state in ("visible", "minimised") * 2:
        if state == "minimised":
            run("xdotool", "windowminimize", "--sync", window)
        else:
            run("xdotool", "windowactivate", "--sync", window)
        time.sleep(2)
        c0, q0, t0 = cpu_ns_ms(p.pid), cpu_ns_ms(q.pid), time.monotonic()
        w0, v0 = wakeups(p.pid), wakeups(q.pid)
        time.sleep(60)
        dt = time.monotonic() - t0
        r.setdefault("cpu_ms_per_min_%s" % state, []).append((cpu_ns_ms(p.pid) - c0) * 60 / dt)
        r.setdefault("cpu_ms_per_min_reference", []).append((cpu_ns_ms(q.pid) - q0) * 60 / dt)
        r.setdefault("wakeups_per_s_%s" % state, []).append((wakeups(p.pid) - w0) / dt)
        r.setdefault("wakeups_per_s_reference", []).append((wakeups(q.pid) - v0) / dt)
        log("%s: %.1f ms CPU/min, %.3f wake-ups/s; the reference %.1f, %.3f"
            % (state, r["cpu_ms_per_min_%s" % state][-1], r["wakeups_per_s_%s" % state][-1],
               r["cpu_ms_per_min_reference"][-1], r["wakeups_per_s_reference"][-1]))
    stop(p)
    stop(q)


def unseen_row():
    r = results["selvantora"]
    shown, hidden = median(r.get("cpu_ms_per_min_visible", [])), median(r.get("cpu_ms_per_min_minimised", []))
    return ("| CPU per idle minute, minimised (ms) | %.1f (÷ visible %.1f: %.2f; bare reference %.1f) |%s"
            " ≤ 0.35 × visible |\n"
            "| wake-ups per second, minimised, clock bells on | %.3f (visible %.2f; bare reference %.2f) |%s"
            " ≤ 0.02 |" % (hidden, shown, hidden / shown if shown else float("nan"),
                          median(r.get("cpu_ms_per_min_reference", [])), " — |" * len(PEERS),
                          median(r.get("wakeups_per_s_minimised", [])),
                          median(r.get("wakeups_per_s_visible", [])),
                          median(r.get("wakeups_per_s_reference", [])), " — |" * len(PEERS)))


def prepare(setup):
    folder = tempfile.mkdtemp(dir=work)
    if setup:
        # A meditation of 10 hours and a Random reminder that starts by itself.
        settings(folder, med_pos=13, custom_med=600, rem_pos=12, auto_start=1, delay_pos=0)
    return folder


def start_meditation(window):
    keys(window, *["Tab"] * 8, "space")


def meditations():
    """Delay 5 s and a 2-minute period, several at once on their own sinks."""
    runs = []
    for i in range(RUNS):
        folder = tempfile.mkdtemp(dir=work)
        settings(folder, med_pos=13, custom_med=2, delay_pos=1)
        sink = "med%d" % i
        p, _, _ = launch([PROGRAM], sink=sink, folder=folder)
        window, _ = window_of(p.pid)
        rec = Recording(sink)
        time.sleep(1)
        run("xdotool", "windowfocus", "--sync", window)
        run("xdotool", "key", "--delay", "15", *["Tab"] * 8)
        clicked = time.time()
        run("xdotool", "key", "space")
        runs.append((p, rec, clicked))
        time.sleep(7)  # apart, so their bells do not fall together
    time.sleep(130)
    lags, ends, first, second, counts = [], [], [], [], []
    for p, rec, clicked in runs:
        rec.stop()
        stop(p)
        on = rec.onsets()
        counts.append(len(on))
        if len(on) != 4:
            log("a meditation rang %d bells" % len(on))
            continue
        lags.append((on[0] - (clicked + 5)) * 1000)
        ends.append((on[1] - (clicked + 125)) * 1000)
        first.append(on[2] - on[1])
        second.append(on[3] - on[2])
    results["selvantora"].update(meditation_onsets=counts, start_bell_lag_ms=lags, end_bell_lag_ms=ends,
                                 strike_gap1_s=first, strike_gap2_s=second)
    log("meditation bells: lags %s ms, end %s ms, gaps %s / %s" % (lags, ends, first, second))


def clock_bells():
    """Clock bells at second 0 of a quarter hour, with the clock set ahead."""
    lags = []
    for _ in range(RUNS):
        now = time.time()
        local = datetime.datetime.fromtimestamp(now)
        quarter = local.replace(minute=local.minute // 15 * 15, second=0, microsecond=0)
        target = quarter + datetime.timedelta(minutes=15)
        due = now + 8  # the bell is due 8 s from now, by the program's clock
        offset = target.timestamp() - due
        folder = tempfile.mkdtemp(dir=work)
        settings(folder, clock_bells=1)
        rec = Recording("clock")
        # The wall clock alone is set ahead, as a user's clock could be; the
        # boot clock its timers run on stays true.
        shift = os.path.join(work, "wall-clock-offset")
        wall_clock.set_offset(shift, offset)
        extra = {"LD_PRELOAD": WALL_CLOCK_SHIFT, "WALL_CLOCK_SHIFT_FILE": shift}
        p, _, _ = launch([PROGRAM], sink="clock", extra=extra, folder=folder)
        time.sleep(max(0, due - time.time()) + 2)
        rec.stop()
        stop(p)
        on = rec.onsets()
        if on:
            lags.append((on[0] - due) * 1000)
    results["selvantora"]["clock_bell_lag_ms"] = lags
    log("clock bell lags: %s" % ["%.0f" % x for x in lags])


def sound_start():
    p, _, _ = launch([PROGRAM], sink="test")
    window, _ = window_of(p.pid)
    time.sleep(3)  # past the moment the chime is decoded
    rec = Recording("test")
    keys(window, "Tab", "Tab", "Tab")
    clicks = []
    for _ in range(RUNS):
        time.sleep(3.5)  # the device is let go after the last sound; it opens again
        clicks.append(time.time())
        run("xdotool", "key", "space")
    time.sleep(1)
    rec.stop()
    stop(p)
    on = rec.onsets()
    lags = []
    for c in clicks:
        after = [t for t in on if t >= c - 0.05]
        if after:
            lags.append((after[0] - c) * 1000)
    results["selvantora"]["sound_start_ms"] = lags
    log("sound start lags: %s" % ["%.0f" % x for x in lags])


TONE_GAPS = os.path.join(work, "tone_gaps")


def faults_in(data):
    """Dropouts and clicks in a recording of the 440 Hz tone (tests/audio/tone_gaps)."""
    if data is None:
        return None
    path = os.path.join(work, "tone.raw")
    with open(path, "wb") as f:
        f.write(data)
    # A piece that is not one whole 3-second tone (cut in two, or run into
    # the next) counts as a fault too; one with no tone was not heard. The
    # monitor may miss the first few tens of milliseconds (see dropouts()).
    r = run(TONE_GAPS, path, str(RATE), "440")
    words = r.stdout.split()
    if r.returncode == 2 or len(words) < 4 or words[0] != "faults":
        return None
    return int(words[1]) + (not 2.85 <= float(words[3]) <= 3.03)


def dropouts():
    """A 3-second 440 Hz tone played ten times, 5 s apart, by the meditation's Test Sound
    and ten times by paplay, on an idle machine, with both cores busy and with
    six busy processes on them: dropouts and clicks per minute of sound."""
    run("c++", "-O2", "-std=c++20", "-o", TONE_GAPS, os.path.join(TOP, "tests/audio/tone_gaps.cpp"))
    folder = tempfile.mkdtemp(dir=work)
    tone = os.path.join(folder, "tone.wav")
    run("sox", "-D", "-n", "-r", "22050", "-b", "16", "-c", "1", tone, "synth", "3", "sine", "440",
        "vol", "0.5")
    settings(folder, med_sound=2)  # Internal Chime, Random Soundfile, tone.wav
    p, _, _ = launch([PROGRAM], sink="tone", folder=folder)
    window, _ = window_of(p.pid)
    keys(window, "Tab", "Tab", "Tab")  # the meditation's Test Sound
    for load, busy in (("idle", 0), ("loaded", 2), ("heavy", 6)):
        burners = burning(busy)
        for who in ("selvantora", "paplay"):
            # 20 ms, as the audio test records: a longer recording latency
            # lets the sink render further ahead, and a null sink's monitor
            # never shows the start of a sound that the server wrote over
            # what it had rendered ahead (its rewind), for paplay as for us.
            rec = Recording("tone", latency_ms=20)
            time.sleep(0.5)
            plays = []
            for _ in range(10):
                started = time.time()
                if who == "paplay":
                    run("paplay", "-d", "tone", tone)
                else:
                    # Focus first: another program's window may have taken it.
                    run("xdotool", "windowfocus", "--sync", window)
                    run("xdotool", "key", "space")
                plays.append(started)
                # Five seconds apart, so plays stay apart on a loaded machine.
                time.sleep(max(0, started + 5.0 - time.time()))
            time.sleep(3)  # parec drops what it has not passed on when stopped
            rec.stop()
            faults = [faults_in(piece) for piece in rec.plays(len(plays))]
            counted = [f for f in faults if f is not None]
            results.setdefault(who, {})["dropouts_%s" % load] = faults
            per_min = sum(counted) / (len(counted) * 3 / 60) if counted else float("nan")
            results[who]["dropouts_per_min_%s" % load] = per_min
            log("%s, %s: faults per play %s" % (who, load, faults))
        for b in burners:
            b.kill()
            b.wait()
    stop(p)


PROBE = os.path.join(TOP, "build", "release-tests", "tests", "play_probe")
AMOUNTS_MS = (120, 200, 500, 1000)


def burning(count):
    """Busy processes, one for each of count, as a build beside the timer."""
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(count)]


def ahead():
    """How much the bell stream should hold ahead: for each amount, and for
    paplay with its own default, on an idle machine and with six busy
    processes: dropouts in eight plays of a 3-second tone, the start latency
    (from starting the player to the sound), and how far three strikes 3 s
    and 4 s apart stray from that spacing."""
    run("c++", "-O2", "-std=c++20", "-o", TONE_GAPS, os.path.join(TOP, "tests/audio/tone_gaps.cpp"))
    folder = tempfile.mkdtemp(dir=work)
    tone, short = os.path.join(folder, "tone.wav"), os.path.join(folder, "short.wav")
    for path, seconds in ((tone, "3"), (short, "0.5")):
        run("sox", "-D", "-n", "-r", "22050", "-b", "16", "-c", "1", path, "synth", seconds,
            "sine", "440", "vol", "0.5")
    e = dict(env, PULSE_SINK="tone")
    who_all = ["paplay"] + ["ahead %d" % ms for ms in AMOUNTS_MS]
    for load, busy in (("idle", 0), ("heavy", 6)):
        burners = burning(busy)
        time.sleep(1)
        for who in who_all:
            def player(*sounds):
                if who == "paplay":
                    return ["paplay", "-d", "tone", sounds[-1]]
                return [PROBE, "--ahead", who.split()[1]] + list(sounds)
            rec = Recording("tone", latency_ms=20)
            time.sleep(0.5)
            # A first sound on a fresh recording is cut short or heard late
            # whoever plays it: one that is not counted.
            subprocess.run(player("1000", short), env=e, capture_output=True)
            time.sleep(1)
            starts = []
            for _ in range(8):
                starts.append(time.time())
                subprocess.run(player("3300", tone), env=e, capture_output=True)
                time.sleep(max(0, starts[-1] + 4.5 - time.time()))
            # Three strikes; paplay cannot space them itself, so it is left out.
            strikes = time.time()
            if who != "paplay":
                subprocess.run(player("3000", short, "4000", short, "1000", short), env=e,
                               capture_output=True)
            time.sleep(3)
            rec.stop()
            faults = [faults_in(piece)
                      for piece in rec.plays(1 + len(starts) + 3 * (who != "paplay"))[1:9]]
            counted = [f for f in faults if f is not None]
            on = rec.onsets()
            lags = []
            for s in starts:
                after = [t for t in on if s - 0.05 <= t < s + 3]
                lags.append((after[0] - s) * 1000 if after else float("nan"))
            spaced = [t for t in on if t >= strikes - 0.05]
            stray = [abs(spaced[1] - spaced[0] - 3) * 1000, abs(spaced[2] - spaced[1] - 4) * 1000] \
                if len(spaced) >= 3 else []
            r = results.setdefault(who, {})
            r["faults_%s" % load] = faults
            r["per_min_%s" % load] = sum(counted) / (len(counted) * 3 / 60) if counted else float("nan")
            r["start_ms_%s" % load] = lags
            r["stray_ms_%s" % load] = stray
            log("%s, %s: faults %s, start %s ms, strikes stray %s ms"
                % (who, load, faults, ["%.0f" % x for x in lags], ["%.1f" % x for x in stray]))
        for b in burners:
            b.kill()
            b.wait()


def ahead_table():
    lines = ["| held ahead | dropouts per minute, idle | six busy | start (ms), idle: median, worst"
             " | six busy | strikes' spacing off (ms), idle | six busy |",
             "|---|---|---|---|---|---|---|"]
    for who, r in results.items():
        cells = []
        for key in ("per_min_idle", "per_min_heavy"):
            cells.append("%.1f (%d of 8 heard)" % (r[key], len([f for f in r[key.replace("per_min", "faults")] if f is not None])))
        for key in ("start_ms_idle", "start_ms_heavy"):
            v = [x for x in r[key] if not math.isnan(x)]
            cells.append("%.0f, %.0f" % (median(v), max(v)) if v else "—")
        for key in ("stray_ms_idle", "stray_ms_heavy"):
            cells.append("%.1f" % max(r[key]) if r[key] else "—")
        lines.append("| %s | %s |" % ("paplay (its default)" if who == "paplay" else who.split()[1] + " ms",
                                      " | ".join(cells)))
    return "\n".join(lines)


PEERS = {
    "bare Qt window": [REFERENCE],
    "gnome-clocks": ["dbus-run-session", "--", "gnome-clocks"],
    "kteatime": ["dbus-run-session", "--", "kteatime"],
    "workrave": ["dbus-run-session", "--", "workrave"],
}


def table():
    ours = results["selvantora"]
    rows = [
        ("start-up, exec to window shown (ms)", "startup_ms", "< 100, ≤ 0.3 × gnome-clocks"),
        ("CPU by the first frame, all threads (ms)", "first_frame_cpu_ms", "≤ 1.6 × bare Qt window"),
        ("memory after 10 s, RSS (MB)", "rss_10s_mb", "< 30, ≤ 0.75 × kteatime, ≤ 1.10 × bare Qt window"),
        ("memory after 10 s, PSS (MB)", "pss_10s_mb", ""),
        ("memory after 10 s, private dirty (MB)", "private_dirty_10s_mb", "≤ 1.15 × bare Qt window"),
        ("memory after 10 min (MB)", "rss_10min_mb", "the 10 s figure"),
        ("CPU per minute, idle (ms)", "cpu_ms_per_min", "≤ 0.1 × workrave"),
        ("wake-ups per second, idle", "wakeups_per_s", "≤ 2.5"),
    ]
    lines = ["| figure | Selvantora | " + " | ".join(PEERS) + " | target |",
             "|---|---|" + "---|" * len(PEERS) + "---|"]

    def fig(name, key):
        v = results.get(name, {}).get(key)
        v = median(v) if isinstance(v, list) else v
        return v

    for label, key, target in rows:
        cells = []
        ours_v = fig("selvantora", key)
        for peer in PEERS:
            v = fig(peer, key)
            if v is None or math.isnan(v):
                cells.append("—")
            elif v == 0:
                cells.append("%.1f" % v)
            else:
                cells.append("%.1f (ours ÷ theirs %.2f)" % (v, ours_v / v))
        lines.append("| %s | %.1f | %s | %s |" % (label, ours_v if ours_v is not None else float("nan"),
                                                  " | ".join(cells), target or ""))
    busy = results.get("selvantora busy", {})
    lines.append("| CPU per minute, meditation and Random reminder running (ms) | %.1f |%s  |"
                 % (median(busy.get("cpu_ms_per_min", [])), " — |" * len(PEERS)))
    lines.append("| wake-ups per second, the same | %.1f |%s  |"
                 % (median(busy.get("wakeups_per_s", [])), " — |" * len(PEERS)))
    control = results.get("paplay", {})
    for load, said in (("idle", "idle"), ("loaded", "both cores busy"),
                       ("heavy", "six busy processes")):
        key = "dropouts_per_min_%s" % load
        heard = ours.get("dropouts_%s" % load, [])
        lines.append("| dropouts and clicks per minute of sound, %s (%d of %d plays heard) |"
                     " %.1f (paplay %.1f) |%s ≤ paplay's |"
                     % (said,
                        len([f for f in heard if f is not None]), len(heard),
                        ours.get(key, float("nan")), control.get(key, float("nan")),
                        " — |" * len(PEERS)))
    rung = ours.get("meditation_onsets", [])
    lines.append("| meditations that rang exactly 4 bells | %d of %d |%s all |"
                 % (rung.count(4), len(rung), " — |" * len(PEERS)))
    for label, key, unit, nominal in [
            ("start bell lag (ms)", "start_bell_lag_ms", "50", 0),
            ("end bell lag (ms)", "end_bell_lag_ms", "50", 0),
            ("clock bell lag, the wall clock alone set ahead, tick included (ms)",
             "clock_bell_lag_ms", "", 0),
            ("sound start after a click (ms)", "sound_start_ms", "", 0),
            ("end strikes 1 to 2 (s)", "strike_gap1_s", "3.000 ± 0.020", 3),
            ("end strikes 2 to 3 (s)", "strike_gap2_s", "4.000 ± 0.020", 4)]:
        v = ours.get(key, [])
        worst = max(v, key=lambda x: abs(x - nominal)) if v else float("nan")
        lines.append("| %s | median %.3f, worst %.3f |%s %s |" %
                     (label, median(v), worst, " — |" * len(PEERS), unit))
    # The tick's phase: a clock bell should come no later after its second
    # than a start bell after its moment, sound path and all.
    clock, start = ours.get("clock_bell_lag_ms", []), ours.get("start_bell_lag_ms", [])
    lines.append("| clock bell lag less start bell lag (ms) | median %.3f, worst %.3f |%s ≤ 20, ≤ 40 |"
                 % (median(clock) - median(start),
                    (max(clock) - max(start)) if clock and start else float("nan"),
                    " — |" * len(PEERS)))
    lines.append(unseen_row())
    lines.append(soak_row())
    return "\n".join(lines)


def main():
    start_desktop()
    results["selvantora"] = {}
    background = [
        threading.Thread(target=resident, args=("selvantora", [PROGRAM])),
        threading.Thread(target=resident, args=("selvantora busy", [PROGRAM]),
                         kwargs={"setup": start_meditation}),
    ]
    for peer, cmd in PEERS.items():
        if shutil.which(cmd[-1]):
            background.append(threading.Thread(target=resident, args=(peer, cmd)))
    for t in background:
        t.start()
    startup("selvantora", [PROGRAM])
    startup("bare Qt window", PEERS["bare Qt window"])
    if shutil.which("gnome-clocks"):
        startup("gnome-clocks", PEERS["gnome-clocks"])
    sound_start()
    soak()
    dropouts()
    clock_bells()
    meditations()
    for t in background:
        t.join()
    # Minimising needs a window manager; the figures before were taken without one.
    procs.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL))
    time.sleep(1)
    unseen()

    out = os.path.join(TOP, "bench-results")
    os.makedirs(out, exist_ok=True)
    machine = "%s, %d cores, %s" % (platform.processor() or platform.machine(), os.cpu_count(),
                                   run("sh", "-c", "grep -m1 'model name' /proc/cpuinfo").stdout
                                   .split(":")[-1].strip())
    stamp = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    with open(os.path.join(out, "latest.json"), "w") as f:
        json.dump({"when": stamp, "machine": machine, "results": results}, f, indent=1)
    text = "Measured %s on %s (Xvfb, PulseAudio null sinks).\n\n%s\n" % (stamp, machine, table())
    with open(os.path.join(out, "latest.md"), "w") as f:
        f.write(text)
    print(text)


if sys.argv[1:] == ["--table"]:
    # The table of the last run again, from its raw figures.
    with open(os.path.join(TOP, "bench-results", "latest.json")) as f:
        saved = json.load(f)
    results = saved["results"]
    print("Measured %s on %s (Xvfb, PulseAudio null sinks).\n\n%s" %
          (saved["when"], saved["machine"], table()))
    shutil.rmtree(work, ignore_errors=True)
    sys.exit(0)

def dropouts_only():
    start_desktop()
    dropouts()
    for who in ("selvantora", "paplay"):
        print("%s: dropouts and clicks per minute of sound, idle %.1f, both cores busy %.1f,"
              " six busy processes %.1f" % (who, results[who]["dropouts_per_min_idle"],
                                            results[who]["dropouts_per_min_loaded"],
                                            results[who]["dropouts_per_min_heavy"]))


def soak_only():
    start_desktop()
    results["selvantora"] = {}
    soak()
    print(soak_row())


def unseen_only():
    start_desktop()
    procs.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL))
    time.sleep(1)
    results["selvantora"] = {}
    unseen()
    print(unseen_row())


MEMORY_ROUNDS = 3


def memory():
    """The program against the bare reference window, one after another in
    the same minutes (and against an earlier build of it, BENCH_BEFORE):
    start-up, CPU by the first frame, and memory, threads and descriptors
    10 s after start; then a first bell (a quarter-hour clock bell, the wall
    clock alone set ahead, no key pressed), the bell process's own memory
    while the chime rings, and the program's once the chime and 30 s of quiet
    are over, against its own at 10 s."""
    progs = [("selvantora", PROGRAM), ("bare Qt window", REFERENCE)]
    if os.environ.get("BENCH_BEFORE"):
        progs.insert(0, ("before", os.environ["BENCH_BEFORE"]))
    for _ in range(MEMORY_ROUNDS):
        for name, prog in progs:
            p, started, folder = launch([prog])
            window, at = window_of(p.pid)
            r = results.setdefault(name, {})
            if window:
                r.setdefault("startup_ms", []).append((at - started) * 1000)
                r.setdefault("first_frame_cpu_ms", []).append(cpu_ns_ms(p.pid))
            time.sleep(max(0, 10 - (time.monotonic() - started)))
            try:
                for key, v in zip(("rss_10s_mb", "pss_10s_mb", "private_dirty_10s_mb"),
                                  smaps(p.pid)):
                    r.setdefault(key, []).append(v)
                for key, v in loaded(p.pid).items():
                    r.setdefault(key + "_10s", []).append(v)
            except OSError:
                log("%s ended within 10 s (status %s): %s" % (name, p.poll(), said(folder)))
            stop(p)
    ringing = [(name, prog, sink) for (name, prog), sink in
               zip([x for x in progs if x[0] != "bare Qt window"], ("test", "clock"))]
    for _ in range(MEMORY_ROUNDS):
        # The first bell is a clock bell, the wall clock alone set so a quarter
        # hour comes 16 s after start: no key is pressed, so what the program
        # holds afterwards is the bell's doing, against its own figure at 10 s.
        now = time.time()
        local = datetime.datetime.fromtimestamp(now)
        quarter = local.replace(minute=local.minute // 15 * 15, second=0, microsecond=0)
        due = now + 16
        shift = os.path.join(work, "wall-clock-offset")
        wall_clock.set_offset(shift, (quarter + datetime.timedelta(minutes=15)).timestamp() - due)
        extra = {"LD_PRELOAD": WALL_CLOCK_SHIFT, "WALL_CLOCK_SHIFT_FILE": shift}
        running = []
        for name, prog, sink in ringing:
            folder = tempfile.mkdtemp(dir=work)
            settings(folder, clock_bells=1)
            p, _, _ = launch([prog], sink=sink, extra=extra, folder=folder)
            running.append((name, p, Recording(sink)))
        time.sleep(max(0, now + 10 - time.time()))
        for name, p, rec in running:
            try:
                results[name].setdefault("rss_before_bell_mb", []).append(smaps(p.pid)[0])
            except OSError:
                log("%s ended within 10 s (status %s)" % (name, p.poll()))
        time.sleep(max(0, due + 8 - time.time()))  # the chime well under way
        for name, p, rec in running:
            bell = bell_process(p.pid)
            if bell is None:
                continue
            try:
                for key, v in zip(("bell_rss_mb", "bell_pss_mb", "bell_private_dirty_mb"),
                                  smaps(bell)):
                    results[name].setdefault(key, []).append(v)
            except OSError:
                pass
        time.sleep(max(0, due + 20 + 2 + 30 - time.time()))  # the chime, the tail, the quiet
        for name, p, rec in running:
            rec.stop()
            r = results[name]
            on = rec.onsets()
            r.setdefault("first_bell_lag_ms", []).append((on[0] - due) * 1000 if on else float("nan"))
            try:
                after = smaps(p.pid)
                for key, v in zip(("rss_after_bell_mb", "pss_after_bell_mb",
                                   "private_dirty_after_bell_mb"), after):
                    r.setdefault(key, []).append(v)
                if len(r.get("rss_before_bell_mb", [])) > len(r.get("rss_bell_growth_mb", [])):
                    r.setdefault("rss_bell_growth_mb", []).append(after[0] - r["rss_before_bell_mb"][-1])
                for key, v in loaded(p.pid).items():
                    r.setdefault(key + "_after_bell", []).append(v)
            except OSError:
                log("%s ended before the bell was over (status %s)" % (name, p.poll()))
            r.setdefault("bell_process_after_bell", []).append(bell_process(p.pid) is not None)
            stop(p)
    log(json.dumps(results, indent=1))


def memory_table():
    names = [n for n in ("before", "selvantora", "bare Qt window") if n in results]
    ref = results["bare Qt window"]
    lines = ["| %d runs each, medians | %s | Selvantora ÷ bare Qt window |"
             % (MEMORY_ROUNDS, " | ".join(names)),
             "|---|" + "---|" * (len(names) + 1)]

    def cell(name, key):
        v = results[name].get(key)
        if v is None:
            return "—"
        if v and isinstance(v[0], bool):
            return "%d of %d" % (sum(v), len(v))
        if v and isinstance(v[0], list):
            return ", ".join(sorted({x for l in v for x in l})) or "none"
        return "%.2f" % median(v)

    for label, key in (("exec to window shown (ms)", "startup_ms"),
                       ("CPU by the first frame, all threads (ms)", "first_frame_cpu_ms"),
                       ("RSS 10 s after start (MB)", "rss_10s_mb"),
                       ("PSS 10 s after start (MB)", "pss_10s_mb"),
                       ("private dirty 10 s after start (MB)", "private_dirty_10s_mb"),
                       ("threads 10 s after start", "threads_10s"),
                       ("descriptors 10 s after start", "descriptors_10s"),
                       ("sound library loaded 10 s after start", "sound_library_10s"),
                       ("image plugins loaded 10 s after start", "image_plugins_10s"),
                       ("first bell's lag, a quarter-hour bell, the wall clock set ahead (ms)",
                        "first_bell_lag_ms"),
                       ("RSS 10 s after start, the bell's run (MB)", "rss_before_bell_mb"),
                       ("RSS after the first bell and 30 s of quiet (MB)", "rss_after_bell_mb"),
                       ("PSS, the same (MB)", "pss_after_bell_mb"),
                       ("private dirty, the same (MB)", "private_dirty_after_bell_mb"),
                       ("threads, the same", "threads_after_bell"),
                       ("descriptors, the same", "descriptors_after_bell"),
                       ("sound library loaded, the same", "sound_library_after_bell"),
                       ("the bell process 8 s into the chime: RSS (MB)", "bell_rss_mb"),
                       ("the same: PSS (MB)", "bell_pss_mb"),
                       ("the same: private dirty (MB)", "bell_private_dirty_mb"),
                       ("a bell process running after the bell", "bell_process_after_bell")):
        ours = results["selvantora"].get(key)
        theirs = ref.get(key)
        ratio = ("%.3f" % (median(ours) / median(theirs))
                 if ours and theirs and not isinstance(ours[0], (bool, list)) and median(theirs)
                 else "")
        lines.append("| %s | %s | %s |" % (label, " | ".join(cell(n, key) for n in names), ratio))
    lines.append("| RSS after the bell less RSS 10 s after start, the same process (MB) | %s | |"
                 % " | ".join("%.2f" % median(results[n]["rss_bell_growth_mb"])
                              if results[n].get("rss_bell_growth_mb") else "—" for n in names))
    return "\n".join(lines)


def memory_only():
    start_desktop()
    memory()
    text = memory_table()
    out = os.path.join(TOP, "bench-results")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "memory.md"), "w") as f:
        f.write(text + "\n")
    print(text)


def ahead_only():
    start_desktop()
    ahead()
    print(ahead_table())


def clock_bells_only():
    start_desktop()
    results["selvantora"] = {}
    clock_bells()
    lags = results["selvantora"]["clock_bell_lag_ms"]
    print("clock bell lag, tick included (ms): median %.3f, worst %.3f, %d of %d heard"
          % (median(lags), max(lags) if lags else float("nan"), len(lags), RUNS))


try:
    if sys.argv[1:] == ["--soak"]:
        soak_only()  # 1,000 bells, in about five minutes
    elif sys.argv[1:] == ["--unseen"]:
        unseen_only()  # the minimised window's cost, in about five minutes
    elif sys.argv[1:] == ["--memory"]:
        memory_only()  # against the bare window, idle and after a bell, in about eight minutes
    elif sys.argv[1:] == ["--ahead"]:
        ahead_only()  # the bell stream's depth, in about ten minutes
    elif sys.argv[1:] == ["--dropouts"]:
        dropouts_only()  # that figure alone, in about three minutes
    elif sys.argv[1:] == ["--clock-bells"]:
        clock_bells_only()  # that figure alone, in about a minute
    else:
        main()
finally:
    for p in reversed(procs):
        try:
            if p.poll() is None:
                p.terminate()
                p.wait(5)
        except Exception:
            pass
    shutil.rmtree(work, ignore_errors=True)
