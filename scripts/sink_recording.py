"""Records a PulseAudio sink's monitor and tells when sounds start in it, with
the checks' one onset detector (scripts/checks/sound.py):

  sink_recording.py SINK   records until ended (SIGTERM or SIGINT), then
                           prints each onset's wall-clock time, a line each
"""
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks.sound import RATE, Recording  # noqa: E402,F401  (for the checks that import it here)

if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    recording = Recording(sys.argv[1])
    ended = threading.Event()
    for ending in (signal.SIGTERM, signal.SIGINT):
        signal.signal(ending, lambda *_: ended.set())
    while not ended.wait(0.1):
        pass
    recording.stop()
    print("\n".join("%.3f" % t for t in recording.onsets), flush=True)
