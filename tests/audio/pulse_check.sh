#!/usr/bin/env bash
# The real player through a real PulseAudio server with a null sink, recorded
# from the sink's monitor:
#   pulse_check.sh PLAY_PROBE TONE_GAPS PLAYER_TESTS
# Pure tones in several WAVE layouts must arrive without a dropout or click
# and at their full length, judged against paplay of the same file recorded
# the same way (a pair is recorded again when the control is not clean, or when
# the machine itself stood still while ours played: no player outlasts that); a new
# sound cuts the one playing; the chime is heard; then the player's own tests
# run against this server.
set -euo pipefail
probe=$1 gaps=$2 player_tests=$3
for tool in pulseaudio pactl parec paplay sox python3; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed"; exit 1; }
done
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime PULSE_RUNTIME_PATH=$work/runtime/pulse HOME=$work
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
burners=()
server=""
cleanup() {
    [ -n "${rec:-}" ] && kill "$rec" 2>/dev/null || true
    [ -n "${watch:-}" ] && kill "$watch" 2>/dev/null || true
    [ ${#burners[@]} -gt 0 ] && kill "${burners[@]}" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/pulse_server.sh"
start_pulse_server
sleep 1  # a fresh server's monitor records nothing for a moment

cd "$work"
# Dither off: it would be noise on the tone.
sox -D -n -r 22050 -b 16 -c 1 tone16.wav synth 3 sine 440 vol 0.5
sox -D -n -r 11025 -b 8 -c 2 tone8.wav synth 3 sine 440 vol 0.5
sox -D -n -r 44100 -b 16 -c 2 tone44.wav synth 3 sine 440 vol 0.5
sox -D -n -r 48000 -b 16 -c 1 soft.wav synth 3 sine 440 vol 0.125
sox -D -n -r 22050 -b 16 -c 1 short.wav synth 0.3 sine 440 vol 0.5

# A sleeper that wakes every 5 ms and, when stopped, prints the longest it was
# kept waiting beyond that, in ms. Two busy loops delay it by under 10 ms; far
# more means the machine itself stood still (a virtual machine's host busy
# elsewhere), and no buffer a bell may use is meant to outlast that.
cat >stall_watch.py <<'PY'
import signal, sys, time
worst, last = 0.0, time.monotonic()
signal.signal(signal.SIGTERM, lambda *_: (print(round(worst * 1000)), sys.exit(0)))
open(sys.argv[1], 'w').close()
while True:
    time.sleep(0.005)
    now = time.monotonic()
    worst, last = max(worst, now - last - 0.005), now
PY

# record FILE COMMAND...: the monitor from before COMMAND starts until 0.3 s
# after it ends. Sets stall to the longest the machine stood still meanwhile.
record() {
    local out=$1
    shift
    rm -f watching
    python3 stall_watch.py watching >stall.txt &
    watch=$!
    parec --latency-msec=20 -d bells.monitor --format=s16le --rate=48000 --channels=1 >"$out" &
    rec=$!
    # Either may be slow to start on a loaded machine: wait for parec's first samples.
    for _ in $(seq 100); do [ -e watching ] && [ "$(stat -c %s "$out")" -ge 9600 ] && break; sleep 0.05; done
    local began
    began=$(($(date +%s%N) / 1000000 - $(stat -c %s "$out") / 96))
    "$@" >/dev/null || echo "$1 failed"
    sleep 0.3
    # A parec that fell behind would lose the end of what it has not yet
    # fetched: stop it only once it holds all but the last 50 ms (96 bytes a ms).
    for _ in $(seq 60); do
        [ "$(stat -c %s "$out")" -ge $((($(date +%s%N) / 1000000 - began - 50) * 96)) ] && break
        sleep 0.05
    done
    kill -INT "$rec" 2>/dev/null || true
    wait "$rec" 2>/dev/null || true
    kill "$watch" 2>/dev/null || true
    wait "$watch" 2>/dev/null || true
    rec="" watch=""
    stall=$(cat stall.txt)
    stall=${stall:-0}
}

failed=0
# The last rounds with both cores busy, then with six busy processes on them,
# as when a build runs beside a meditation.
for tone in tone16 tone8 tone44 loaded heavy; do
    if [ "$tone" = loaded ]; then
        tone=tone16
        for _ in 1 2; do sh -c 'while :; do :; done' & burners+=($!); done
        echo "with both cores busy:"
    elif [ "$tone" = heavy ]; then
        tone=tone16
        for _ in 1 2 3 4; do sh -c 'while :; do :; done' & burners+=($!); done
        echo "with six busy processes:"
    fi
    for attempt in 1 2 3 4 5; do
        record control.raw paplay "$tone.wav"
        if ! control=$("$gaps" control.raw 48000 440); then
            echo "$tone: paplay's recording is not clean, recording again ($control)"
            continue
        fi
        length=$(awk '/^faults/ {print $4}' <<<"$control")
        record heard.raw "$probe" 3300 "$tone.wav"
        # Within 30 ms of paplay's: a null sink's monitor can miss a few
        # milliseconds of a sound's start, for paplay and for us alike.
        if heard=$("$gaps" heard.raw 48000 440 "$length"); then
            echo "$tone: clean, as paplay (${heard%%$'\n'*})"
        elif [ "$stall" -gt 100 ]; then
            echo "$tone: the machine stood still for $stall ms while it played, recording again"
            echo "$heard"
            heard=
            continue
        else
            echo "$tone: DROPOUTS OR CLICKS where paplay had none (its longest stall: $stall ms)"
            echo "$heard"
            failed=1
        fi
        break
    done
    if [ "$attempt" = 5 ] && [ -z "${heard:-}" ]; then
        echo "$tone: no clean recording of paplay, or of us on a machine that ran, in five tries; nothing can be judged"
        failed=1
    fi
    heard=
done
kill "${burners[@]}" 2>/dev/null || true
burners=()

# A second sound cuts the first: 1 s of the loud tone, then all 3 s of the soft one.
# Each part is measured from where the recording shows it begin, so a second
# sound that starts late on a busy machine is judged the same; the 3-second
# first sound going on, alone or under the second, is what fails.
record cut.raw "$probe" 1000 tone16.wav 4000 soft.wav
python3 - cut.raw <<'PY' || failed=1
import math, struct, sys
data = open(sys.argv[1], 'rb').read()
x = struct.unpack('<%dh' % (len(data) // 2), data[:len(data) // 2 * 2])
rate, win = 48000, 480
def rms(a, b):
    part = x[max(a, 0):max(b, 0)]
    return math.sqrt(sum(v * v for v in part) / max(len(part), 1)) / 32767
def first_window(after, test):
    return next((i for i in range(after, len(x) - win, win) if test(rms(i, i + win))), None)
loud, soft = 0.5 / math.sqrt(2), 0.125 / math.sqrt(2)
start = next((i for i, v in enumerate(x) if abs(v) > 1000), None)
# Where the loud tone gives way (alone or with the soft one over it, it never
# falls below 0.26), then where the soft one begins.
cut = start is not None and first_window(start, lambda r: r < 0.2)
begun = cut and first_window(cut, lambda r: r > soft / 2)
if not begun:
    print("cut: FAILED, the recording never shows the loud sound give way to the soft one")
    sys.exit(1)
s = lambda t: int(t * rate)
first = rms(start + s(0.1), cut - s(0.1))
second = rms(begun + s(0.1), begun + s(2.7))
after = rms(begun + s(3.3), begun + s(3.6))
print("cut: first sound %.3f for %.2f s, second %.3f, then %.3f"
      % (first, (cut - start) / rate, second, after))
ok = (cut - start < s(2.5) and abs(first - loud) < 0.03 and abs(second - soft) < 0.01
      and after < 0.005)
print("cut:", "the first sound stopped and the second played on" if ok else "FAILED")
sys.exit(0 if ok else 1)
PY

record chime.raw "$probe" 1500 chime
rms=$(sox -t raw -r 48000 -e signed -b 16 -c 1 chime.raw -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
echo "chime: recorded RMS amplitude $rms"
awk -v r="$rms" 'BEGIN { exit !(r > 0.02) }' || { echo "chime: NOT HEARD"; failed=1; }

SOUNDS=$work "$player_tests" || failed=1
exit $failed
