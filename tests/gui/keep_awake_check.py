#!/usr/bin/python3
"""The real program under Xvfb, with desktop services mocked on private buses:
a meditation keeps the machine from suspending through the desktop portal,
or through logind when no portal answers, and lets go when it stops; with
the portal refusing, or no bus at all, it runs as ever and says nothing.

    keep_awake_check.py PROGRAM
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

import dbus

PROGRAM = os.path.abspath(sys.argv[1])
work = tempfile.mkdtemp()
started = []
failures = []


def spawn(args, env=None, **kw):
    p = subprocess.Popen(args, env=env, **kw)
    started.append(p)
    return p


def stop_all():
    for p in reversed(started):
        if p.poll() is None:
            p.kill()
            p.wait()
    subprocess.run(["rm", "-rf", work])


def expect(ok, text):
    print(("ok:   " if ok else "FAIL: ") + text, flush=True)
    if not ok:
        failures.append(text)


def wait_for(test, seconds=15):
    """A check that holds returns at once; the bound is for a busy machine."""
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        if test():
            return True
        time.sleep(0.05)
    return test()


def bus(name):
    """A private bus; its address."""
    path = os.path.join(work, name)
    spawn(["dbus-daemon", "--session", "--nofork", "--address=unix:path=" + path],
          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: os.path.exists(path))
    return "unix:path=" + path


def xvfb():
    r, w = os.pipe()
    log = open(os.path.join(work, "xvfb.log"), "w")
    # Without -noreset Xvfb resets as its last client leaves, refusing whoever connects meanwhile.
    x = spawn(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset"],
              pass_fds=(w,), stdout=log, stderr=log)
    os.close(w)
    display = b""
    while not display.endswith(b"\n") and x.poll() is None:
        display += os.read(r, 16) or b"\n"
    os.close(r)
    display = ":" + display.decode().strip()
    if x.poll() is not None or subprocess.run(["xdpyinfo", "-display", display],
                                               capture_output=True).returncode != 0:
        raise SystemExit("no virtual display: " + open(log.name).read())
    return display


def mock(env, *args):
    log = os.path.join(work, "mock-%d.log" % len(started))
    spawn([sys.executable, "-m", "dbusmock", "-l", log, *args], env=env,
          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return log


def portal(env, inhibit):
    """The desktop portal on the session bus, its Inhibit running `inhibit`; its log."""
    log = mock(env, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
               "org.freedesktop.portal.Inhibit")
    bus = dbus.bus.BusConnection(env["DBUS_SESSION_BUS_ADDRESS"])
    wait_for(lambda: bus.name_has_owner("org.freedesktop.portal.Desktop"))
    bus.get_object("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop").AddMethod(
        "org.freedesktop.portal.Inhibit", "Inhibit", "sua{sv}", "o", inhibit,
        dbus_interface="org.freedesktop.DBus.Mock")
    return log


class Program:
    def __init__(self, env, name):
        folder = os.path.join(work, name)
        os.makedirs(folder)
        self.err = os.path.join(work, name + ".err")
        self.env = env
        self.p = spawn([PROGRAM], env=env, cwd=folder, stderr=open(self.err, "w"))
        self.window = None
        if not wait_for(self.find, 30):
            raise SystemExit("no main window; the program said: " + open(self.err).read())
        time.sleep(1)
        # Eight tabs from the first list reach the meditation's Start.
        self.keys(*["Tab"] * 8)

    def find(self):
        r = subprocess.run(["xdotool", "search", "--name", "^Selvantora Meditation Timer$"],
                           env=self.env, capture_output=True, text=True)
        self.window = (r.stdout.split() or [None])[0]
        return self.window is not None

    def focus(self):
        """Gives the window the focus; true once it has it."""
        r = subprocess.run(["xdotool", "getwindowfocus"], env=self.env, capture_output=True,
                           text=True)
        if r.stdout.strip() == self.window:
            return True
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.env,
                       capture_output=True)
        return False

    def keys(self, *keys):
        # Real key presses to the focused window, as a user's.
        if not wait_for(self.focus):
            raise SystemExit("the main window would not take the focus")
        subprocess.run(["xdotool", "key", "--delay", "30", *keys], env=self.env, check=True)

    def close(self):
        if self.p.poll() is not None:
            expect(False, "it ran until asked to close (it ended with %s)" % self.p.returncode)
            return
        self.keys("Escape")
        try:
            status = self.p.wait(10)
        except subprocess.TimeoutExpired:
            self.p.kill()
            status = "still running"
        said = [l for l in open(self.err) if any(w in l.lower() for w in
                ("inhibit", "portal", "login1", "dbus", "d-bus"))]
        expect(status == 0 and not said,
               "it ended with status %s and said nothing of it%s" %
               (status, "" if not said else ": " + "".join(said)))


def calls(log, method):
    """How often the mock was called with `method` (its log: time, method, arguments)."""
    try:
        return sum(1 for line in open(log)
                   if line.split()[1:2] == [method] and " raised: " not in line)
    except FileNotFoundError:
        return 0


def run():
    display = xvfb()
    base = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                XDG_RUNTIME_DIR=os.path.join(work, "runtime"))
    os.makedirs(base["XDG_RUNTIME_DIR"], mode=0o700)

    print("== the desktop portal ==")
    env = dict(base, DBUS_SESSION_BUS_ADDRESS=bus("portal-session"),
               DBUS_SYSTEM_BUS_ADDRESS=bus("portal-system"))
    log = portal(env, "ret = dbus.ObjectPath('/org/freedesktop/portal/desktop/request/1_1/t%d' % args[1])\n"
                      "if not ret in objects: self.AddObject(ret, 'org.freedesktop.portal.Request', {}, "
                      "[('Close', '', '', '')])")
    program = Program(env, "portal")
    expect(calls(log, "Inhibit") == 0, "nothing is asked before Start")
    program.keys("space")
    expect(wait_for(lambda: calls(log, "Inhibit") == 1), "Start asks the portal once")
    inhibit = [l for l in open(log) if " Inhibit " in l]
    expect(bool(inhibit) and ' 4 ' in inhibit[0] + ' ', "for suspending (flag 4): %s" % inhibit[:1])
    program.keys("space")
    expect(wait_for(lambda: calls(log, "Close") == 1), "Stop lets go (Close on the request)")
    program.keys("space")
    expect(wait_for(lambda: calls(log, "Inhibit") == 2), "a second meditation asks again")
    program.close()
    expect(calls(log, "Close") == 2, "closing the window lets go")

    print("== no portal: logind ==")
    env = dict(base, DBUS_SESSION_BUS_ADDRESS=bus("logind-session"),
               DBUS_SYSTEM_BUS_ADDRESS=bus("logind-system"))
    mock(env, "--system", "--template", "logind")
    system = dbus.bus.BusConnection(env["DBUS_SYSTEM_BUS_ADDRESS"])
    wait_for(lambda: system.name_has_owner("org.freedesktop.login1"))
    manager = system.get_object("org.freedesktop.login1", "/org/freedesktop/login1")
    held = lambda: [tuple(map(str, i[:4])) for i in
                    manager.ListInhibitors(dbus_interface="org.freedesktop.login1.Manager")]
    program = Program(env, "logind")
    program.keys("space")
    expect(wait_for(lambda: held() == [("sleep", "Selvantora", "A meditation is running", "block")]),
           "Start takes logind's sleep lock: %s" % held())
    program.keys("space")
    expect(wait_for(lambda: held() == []), "Stop lets it go")
    program.keys("space")
    expect(wait_for(lambda: len(held()) == 1), "a second meditation takes it again")
    program.close()
    expect(wait_for(lambda: held() == []), "closing the window lets it go")

    print("== the portal refuses, no logind ==")
    env = dict(base, DBUS_SESSION_BUS_ADDRESS=bus("refuse-session"),
               DBUS_SYSTEM_BUS_ADDRESS=bus("refuse-system"))
    log = portal(env, "raise dbus.exceptions.DBusException('not now', "
                      "name='org.freedesktop.portal.Error.NotAllowed')")
    program = Program(env, "refused")
    program.keys("space")
    expect(wait_for(lambda: calls(log, "Inhibit") == 1), "Start asks, and is refused")
    program.keys("space", "space")
    expect(wait_for(lambda: calls(log, "Inhibit") == 2), "the next Start asks again")
    program.close()

    print("== no bus at all ==")
    env = dict(base, DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(work, "none"),
               DBUS_SYSTEM_BUS_ADDRESS="unix:path=" + os.path.join(work, "none"))
    program = Program(env, "nobus")
    program.keys("space", "space", "space")
    program.close()


try:
    run()
finally:
    if os.environ.get("KEEP_AWAKE_DEBUG"):
        subprocess.run("for f in %s/*.log %s/*.err; do echo == $f; cat $f; done" % (work, work), shell=True)
    stop_all()
print("keep-awake check:", "FAILED" if failures else "passed")
sys.exit(1 if failures else 0)
