"""The harness under the checks of the real program: a report that says
what passed and what failed, and a session of the desktop's servers (a
virtual display, a private sound server, a session bus, the accessibility
bus, a window manager), each started by this process, owned by its id and
ended on every way out, even should the check be killed outright (the
kernel signals each as its parent goes).

    from checks import Check, Session

    check = Check("quiet while busy check")
    with Session(check, accessibility=True) as session:
        program = check.start([PROGRAM], cwd=folder)
        ...
    check.finish()

The session exports what its servers' clients look for (DISPLAY,
XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, ...) into os.environ, so every
process the check starts meanwhile is the session's.
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    ctypes.CDLL(None).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


class Check:
    """What a check found, and the processes it started."""

    def __init__(self, name):
        self.name = name
        self.failures = []
        self.children = []
        self.sessions = []

    def expect(self, ok, text):
        print(("ok:   " if ok else "FAIL: ") + text, flush=True)
        if not ok:
            self.failures.append(text)
        return ok

    def give_up(self, text):
        """Fails at once, ending everything the check started."""
        self.expect(False, text)
        self.finish()

    def finish(self):
        self.end_all()
        print("%s: %s" % (self.name, "FAILED" if self.failures else "passed"), flush=True)
        sys.exit(1 if self.failures else 0)

    def end_all(self):
        """Ends every child, last started first, and the sessions' folders."""
        for child in reversed(self.children):
            end(child)
        self.children.clear()
        for session in reversed(self.sessions):
            session.close()

    def start(self, command, group=False, **kwargs):
        """A child ended with the check; `group` gives it a process group of
        its own, ended whole (for launchers that start their own children)."""
        def setup():
            if group:
                os.setpgid(0, 0)
            _die_with_parent()
        try:
            child = subprocess.Popen(command, preexec_fn=setup, **kwargs)
        except OSError as error:
            self.give_up("%s cannot start: %s" % (command[0], error.strerror))
        child.group = group
        self.children.append(child)
        return child

    def wait_for(self, test, seconds, what):
        """Waits until test() holds; gives up with `what` after `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            value = test()
            if value:
                return value
            time.sleep(0.05)
        self.give_up(what)


def end(child):
    """Ends a child the check started (its group too, if it has one)."""
    if child.poll() is None:
        try:
            if getattr(child, "group", False):
                os.killpg(child.pid, signal.SIGKILL)
            else:
                child.kill()
        except ProcessLookupError:
            pass
    child.wait()


class Session:
    """The desktop's servers, private to the check; see the module's text."""

    def __init__(self, check, screen="1280x1024x24", display=True, sound=True, bus=True,
                 accessibility=False, window_manager=True):
        self.check = check
        self.screen = screen
        self.want = dict(display=display, sound=sound, bus=bus or accessibility,
                         accessibility=accessibility, window_manager=window_manager)
        self.work = None
        self.saved = None

    def __enter__(self):
        self.check.sessions.append(self)
        self.saved = dict(os.environ)
        self.work = tempfile.mkdtemp(prefix="check-")
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.environ.update(XDG_RUNTIME_DIR=runtime, PULSE_RUNTIME_PATH=runtime + "/pulse",
                          QT_QPA_PLATFORM="xcb")
        os.environ.pop("WAYLAND_DISPLAY", None)
        if self.want["sound"]:
            self._sound()
        if self.want["display"]:
            os.environ["DISPLAY"] = self.new_display(self.screen)[1]
        if self.want["bus"]:
            self._bus()
        if self.want["accessibility"]:
            # The launcher leads a group of its own with its bus and registry.
            self.check.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                             group=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        if self.want["window_manager"]:
            self.check.start(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        """Ends what the check started (its servers among it), last first."""
        if self.work is None:
            return
        for child in reversed(self.check.children):
            end(child)
        self.check.children.clear()
        shutil.rmtree(self.work, ignore_errors=True)
        self.work = None
        os.environ.clear()
        os.environ.update(self.saved)

    def new_display(self, screen="1280x1024x24"):
        """A virtual display of its own: its server and its name. Xvfb picks
        a free display itself and says which once it takes connections;
        -noreset, or it resets as its last client leaves."""
        read, write = os.pipe()
        server = self.check.start(["Xvfb", "-displayfd", str(write), "-screen", "0", screen,
                                   "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                self.check.give_up("no virtual display (Xvfb did not start)")
            number += chunk
        os.close(read)
        return server, ":" + number.decode().strip()

    def _sound(self):
        """A sound server with a null sink, "bells", every sound's default."""
        log = open(os.path.join(self.work, "pulseaudio.log"), "w")
        server = self.check.start(
            ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-n",
             "--load=module-null-sink sink_name=bells rate=48000",
             "--load=module-native-protocol-unix"], stdout=subprocess.DEVNULL, stderr=log)
        self.check.wait_for(lambda: server.poll() is not None or subprocess.run(
            ["pactl", "info"], capture_output=True).returncode == 0, 10, "no sound server")
        if server.poll() is not None:
            self.check.give_up("no sound server: " + open(log.name).read()[-300:])
        subprocess.run(["pactl", "set-default-sink", "bells"], check=True)
        time.sleep(1)  # a fresh server's monitor records nothing for a moment

    def _bus(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], "bus")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + path
        self.check.start(["dbus-daemon", "--session", "--nofork",
                          "--address=" + os.environ["DBUS_SESSION_BUS_ADDRESS"]],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.check.wait_for(lambda: os.path.exists(path), 5, "no session bus")
