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
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import Check, Session  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
TITLE = "Selvantora Meditation Timer"
OPTIONS = "Selvantora Options"
check = Check("display end check")
expect, give_up, start, wait_for = check.expect, check.give_up, check.start, check.wait_for
# A work folder and a runtime folder; each desktop below brings its own display.
session = Session(check, display=False, sound=False, bus=False, window_manager=False)
work = session.__enter__().work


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
        self.server, self.display = session.new_display()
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
        self.server, self.display = session.new_display()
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
    check.finish()


if __name__ == "__main__":
    main()
