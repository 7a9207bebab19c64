"""The one onset detector of the checks: a PulseAudio sink's monitor, and the
wall-clock moments sounds start in it, as they come."""
import array
import math
import signal
import struct
import subprocess
import threading
import time

from checks import _die_with_parent

RATE = 48000


def strike_wav():
    """A 30 ms strike as a WAVE file's bytes: a bell that starts after
    silence and is over at once, so each strike is heard as it starts."""
    strike = array.array("h", [0] * int(RATE * 0.03))
    for i in range(len(strike)):
        ramp = min(1.0, i / 144, (len(strike) - i) / 144)
        strike[i] = int(16000 * ramp * math.sin(2 * math.pi * 1000 * i / RATE))
    return (b"RIFF" + struct.pack("<I", 36 + len(strike) * 2) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16) + b"data" +
            struct.pack("<I", len(strike) * 2) + strike.tobytes())


class Recording:
    """A sink's monitor, and the moments sounds start in it, as they come: a
    sample above 300 after 20 ms below, and above 1000 within 50 ms (a bell
    may rise gently). A sample played when its piece arrived, less the
    samples after it."""

    def __init__(self, sink="bells"):
        self.onsets = []
        self._count, self._quiet, self._start = 0, RATE, None
        self.proc = subprocess.Popen(
            ["parec", "--latency-msec=10", "-d", sink + ".monitor", "--format=s16le",
             "--rate=%d" % RATE, "--channels=1"], stdout=subprocess.PIPE, bufsize=0,
            stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            data = self.proc.stdout.read(960)
            if not data:
                return
            arrived = time.time()
            piece = array.array("h", data[:len(data) // 2 * 2])
            for i, v in enumerate(piece):
                v = abs(v)
                if v > 300:
                    if self._quiet >= RATE // 50:
                        self._start = (self._count, arrived - (len(piece) - i) / RATE)
                    self._quiet = 0
                else:
                    self._quiet += 1
                if self._start and v > 1000:
                    self.onsets.append(self._start[1])
                    self._start = None
                elif self._start and self._count - self._start[0] > RATE // 20:
                    self._start = None
                self._count += 1

    def between(self, a, b):
        return [t for t in self.onsets if a <= t <= b]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGINT)
            self.proc.wait()
        self.reader.join()
