#!/usr/bin/python3
"""The settings survive the end of the display, lived through as a user would:

    display_end_check.py PROGRAM

In an empty folder, under a virtual X display with a window manager alone
(openbox, no session manager), the user changes choices by keyboard: the
reminder's interval in the main window, "Use Clock Bells (on the hour,
etc.)", and in Options the custom meditation time and "Keep Bells Quiet
While I Am Busy", closed with Enter. Once the program ends by Escape, for
the bytes a close writes; once by the end of the X server; once by the end
of a Wayland compositor (Weston, its keyboard a window on a virtual X
display) with the program on Qt's Wayland plugin. Both ends must leave the
file the close wrote, byte for byte, and a new start there must read them:
closed at once, it writes the same bytes again. Takes about a minute.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM = os.path.abspath(sys.argv[1])
TITLE = "Selvantora Meditation Timer"
OPTIONS = "Selvantora Options"
work = tempfile.mkdtemp(prefix="display-end-")
children = []
failures = []


def expect(ok, text):
    print(("ok:   " if ok else "FAIL: ") + text, flush=True)
    if not ok:
        failures.append(text)


def give_up(text):
    expect(False, text)
    finish()


def finish():
    for proc in reversed(children):
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    shutil.rmtree(work, ignore_errors=True)
    print("%d failed" % len(failures) if failures else "every end kept the settings")
    sys.exit(1 if failures else 0)


def start(command, **kwargs):
    # Ended with this check, even should it be killed outright.
    try:
        proc = subprocess.Popen(command, preexec_fn=lambda: os.setpgid(0, 0) or _pdeathsig(),
                                **kwargs)
    except OSError as error:
        give_up("%s cannot start: %s" % (command[0], error.strerror))
    children.append(proc)
    return proc


def _pdeathsig():
    import ctypes
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def wait_for(test, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if test():
            return
        time.sleep(0.05)
    give_up(what)


def xvfb():
    """A virtual display of its own; returns the process and its name."""
    read, write = os.pipe()
    proc = start(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                  "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            give_up("Xvfb did not start")
        number += chunk
    os.close(read)
    return proc, ":" + number.decode().strip()


def xdotool(display, *args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True).stdout.strip()


def window(display, title, seconds=20):
    found = []
    wait_for(lambda: found.append(xdotool(display, "search", "--name", "^%s$" % title)) or
             found[-1], seconds, "no window \"%s\"" % title)
    return found[-1].split()[0]


def keys(display, *names):
    for name in names:
        xdotool(display, "key", name)
        time.sleep(0.25)


def ended(proc, seconds):
    try:
        proc.wait(timeout=seconds)
        return True
    except subprocess.TimeoutExpired:
        return False


def read_file(folder):
    path = os.path.join(folder, "selvantora.2sx")
    return open(path, "rb").read() if os.path.exists(path) else None


class X11:
    """The program on an X display with openbox; the keys go to its window."""
    name = "the X server"

    def __init__(self):
        self.server, self.display = xvfb()
        self.wm = start(["openbox"], env=dict(os.environ, DISPLAY=self.display),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)

    def env(self):
        env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def focus(self):
        xdotool(self.display, "windowactivate", "--sync", window(self.display, TITLE))

    def wait_options(self):
        window(self.display, OPTIONS)

    def end(self):
        self.server.terminate()


class Wayland:
    """The program on Weston, whose keyboard is its window on an X display."""
    name = "the Wayland compositor"

    def __init__(self, number):
        self.server, self.display = xvfb()
        self.socket = "display-end-%d" % number
        ini = os.path.join(work, "weston.ini")
        with open(ini, "w") as f:
            f.write("[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n")
        self.weston = start(["weston", "--backend=x11-backend.so", "--use-pixman",
                             "--width=1024", "--height=768", "--socket=" + self.socket,
                             "--config=" + ini], env=dict(os.environ, DISPLAY=self.display),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], self.socket)
        wait_for(lambda: os.path.exists(path), 10, "weston did not start")
        found = []

        def output():
            tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True,
                                  text=True, env=dict(os.environ, DISPLAY=self.display)).stdout
            found[:] = [line.split()[0] for line in tree.splitlines()
                        if '"Weston Compositor' in line]
            return found
        wait_for(output, 10, "no window of Weston's on the virtual display")
        self.output = found[0]

    def env(self):
        env = dict(os.environ, WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland")
        env.pop("DISPLAY", None)
        return env

    def focus(self):
        time.sleep(2)  # the window is mapped and takes the keyboard
        xdotool(self.display, "windowfocus", "--sync", self.output)

    def wait_options(self):
        time.sleep(1.5)  # no window list to ask: the dialog opens and takes the keys

    def end(self):
        self.weston.terminate()


def run(desktop, folder, change=True, end_by_escape=True):
    """Starts the program in folder, changes the choices and ends it."""
    log = open(os.path.join(work, "program.log"), "a")
    proc = start([PROGRAM], cwd=folder, env=desktop.env(), stdout=log, stderr=log)
    desktop.focus()
    if proc.poll() is not None:
        give_up("the program ended at start")
    if change:
        # Focus starts on the reminder's interval; Down takes the next one.
        keys(desktop.display, "Down")
        # Back from the first control to the last two: the daily alarms, then
        # the clock bells, ticked; then Options, opened.
        keys(desktop.display, "shift+Tab", "shift+Tab", "space", "shift+Tab", "space")
        desktop.wait_options()
        # Options start on OK: on to the custom meditation time, a new value;
        # back from OK to its last box, ticked; Enter is OK.
        keys(desktop.display, "Tab", "Tab", "ctrl+a", "3", "3", "shift+Tab", "shift+Tab",
             "shift+Tab", "space", "Return")
        time.sleep(0.5)
    if end_by_escape:
        desktop.focus()
        keys(desktop.display, "Escape")
        expect(ended(proc, 10), "%s: Escape closes the program" % desktop.name)
    else:
        desktop.end()
        expect(ended(proc, 10), "%s ends: so does the program (status %s)"
               % (desktop.name, proc.returncode))
    if proc.poll() is None:
        proc.kill()
        proc.wait()


def main():
    os.environ["XDG_RUNTIME_DIR"] = os.path.join(work, "runtime")
    os.makedirs(os.environ["XDG_RUNTIME_DIR"], mode=0o700)
    os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
    os.environ.pop("SESSION_MANAGER", None)  # no session manager to ask for a save

    print("== closed by Escape: what a close writes ==", flush=True)
    folder = os.path.join(work, "escape")
    os.makedirs(folder)
    desktop = X11()
    run(desktop, folder)
    closed = read_file(folder)
    if closed is None:
        give_up("Escape left no settings file")
    desktop.server.terminate()
    expect(closed[:2] == b"\x04\x00" and closed[-4:] == b"\x01\x00\x00\x00",
           "the file holds the busy choice (version 4, %d bytes)" % len(closed))
    expect(closed[2:6] == b"\x04\x00\x00\x00", "and the reminder's new interval (position 4)")
    expect(closed[26:30] == (33).to_bytes(4, "little"), "and the custom meditation time, 33")
    expect(closed[38:42] == b"\x01\x00\x00\x00", "and the clock bells")

    for number, make in enumerate([X11, lambda: Wayland(1)]):
        desktop = make()
        print("== %s ends under the program ==" % desktop.name, flush=True)
        folder = os.path.join(work, "end-%d" % number)
        os.makedirs(folder)
        run(desktop, folder, end_by_escape=False)
        expect(read_file(folder) == closed, "%s gone: the file is the one a close writes" %
               desktop.name)
        # Started again there and closed at once, it writes back what it read.
        again = X11()
        run(again, folder, change=False)
        again.server.terminate()
        expect(read_file(folder) == closed, "started again, it shows them: closed, it writes "
               "them back")
    finish()


if __name__ == "__main__":
    main()
