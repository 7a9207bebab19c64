"""What the checks do on the session's display: find the program's window,
press keys, read its controls as a screen reader does, and compare what the
screen showed."""
import os
import shlex
import subprocess
import time

TITLE = "Selvantora Meditation Timer"
_PROBE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                      "window_probe.py")


def xdotool(*args, display=None):
    env = dict(os.environ, DISPLAY=display) if display else None
    return subprocess.run(["xdotool", *args], capture_output=True, text=True,
                          env=env).stdout.strip()


def probe(*args):
    """scripts/window_probe.py's answer (see its commands)."""
    return subprocess.run(["/usr/bin/python3", _PROBE, *map(str, args)], capture_output=True,
                          text=True).stdout


def main_window(check, proc, title=TITLE, display=None):
    """The program's main window once it shows (on `display`, else the
    session's); gives up if the program ends first."""
    for _ in range(600):
        found = xdotool("search", "--all", "--onlyvisible", "--pid", str(proc.pid), "--name",
                        "^%s$" % title, display=display).split()
        if found:
            return found[0]
        if proc.poll() is not None:
            check.give_up("the program ended before its window showed")
        time.sleep(0.05)
    check.give_up("no main window for program %d" % proc.pid)


def controls(pid):
    """The meditation's button and readout as the accessibility bus reads
    them: text and place on the screen (button_text, readout_x, ...)."""
    values = {}
    for word in shlex.split(probe("controls", pid)):
        key, _, value = word.partition("=")
        values[key] = value
    return values


def screenshot(path):
    subprocess.run(["import", "-window", "root", path], check=True)


def pixels(picture, place, key):
    """The pixels of control `key` (button, readout) at its place in `place`."""
    box = "%sx%s+%s+%s" % (place[key + "_w"], place[key + "_h"], place[key + "_x"],
                           place[key + "_y"])
    return subprocess.run(["convert", picture, "-crop", box, "rgb:-"], capture_output=True,
                          check=True).stdout


def until(start, seconds):
    """Sleeps until `seconds` after `start` (a time.time())."""
    time.sleep(max(0.0, start + seconds - time.time()))
