# Shared by the scripts that drive the real program: a virtual display, a
# PulseAudio server with a null sink, and a recording of what it played.
# Source it; call desktop_start, and desktop_stop from a trap on EXIT, so
# that the servers end on every path.

# desktop_install [PACKAGE...]: what every check needs, and the packages named.
desktop_install() {
    local need=()
    for p in xvfb xauth xdotool pulseaudio pulseaudio-utils python3 imagemagick "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
    done
    if [ ${#need[@]} -gt 0 ]; then
        local sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
    fi
}

# desktop_prepare [PACKAGE...]: what the check needs, and the program it
# checks in $program_file (exported as CHECK_PROGRAM): the optimised build,
# built here, unless CHECK_PROGRAM already names a build. CI installs what
# every check needs first (CHECK_INSTALL_ONLY=1: install, then end) and
# names one build to every check, so checks that run side by side never
# build or install at once.
desktop_prepare() {
    desktop_install "$@"
    if [ -n "${CHECK_INSTALL_ONLY:-}" ]; then exit 0; fi
    if [ -z "${CHECK_PROGRAM:-}" ]; then
        local top
        top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
        "$top/scripts/install-deps" >/dev/null
        cmake --preset release -S "$top" >/dev/null && cmake --build --preset release >/dev/null
        CHECK_PROGRAM=$top/build/release/selvantora
    fi
    program_file=$CHECK_PROGRAM
    export CHECK_PROGRAM
}

# desktop_quote TEXT: TEXT as a pattern for pgrep that matches it as written
# (a build folder such as plain-g++ holds pattern characters).
desktop_quote() {
    printf '%s' "$1" | sed 's/[][\\.*^$+?(){}|]/\\&/g'
}

# desktop_kill_strays PROGRAM: kills what runs PROGRAM (or its bell process)
# in this check's folders, such as a copy the session started that is no
# child of ours; never a copy another check runs side by side.
desktop_kill_strays() {
    local pid
    for pid in $(pgrep -f "^$(desktop_quote "$1")" || true); do
        case "$(readlink "/proc/$pid/cwd" 2>/dev/null)" in
            "$DESKTOP_WORK"/*) kill -KILL "$pid" 2>/dev/null || true ;;
        esac
    done
}

# Whether process $1 runs: not gone, nor a zombie left by a crash.
desktop_alive() {
    [[ "$(awk '/^State:/ {print $2}' "/proc/$1/status" 2>/dev/null)" =~ ^[^Z]$ ]]
}

desktop_fail() {
    echo "FAILED: $*" >&2
    exit 1
}

desktop_start() {
    local tool
    for tool in Xvfb xdotool pulseaudio pactl parec; do
        command -v "$tool" >/dev/null || desktop_fail "$tool is not installed"
    done
    DESKTOP_WORK=$(mktemp -d)
    export XDG_RUNTIME_DIR=$DESKTOP_WORK/runtime PULSE_RUNTIME_PATH=$DESKTOP_WORK/runtime/pulse
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    # The checks are of the program on X, whatever the caller's environment names.
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    # The servers as our own children, ended by their ids, and by the kernel
    # should this script be killed outright.
    setpriv --pdeathsig TERM pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n \
        --load="module-null-sink sink_name=bells rate=48000" \
        --load="module-native-protocol-unix" >/dev/null 2>"$DESKTOP_WORK/pulseaudio.log" &
    DESKTOP_PULSE=$!
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        desktop_alive "$DESKTOP_PULSE" || break
        sleep 0.1
    done
    pactl info >/dev/null 2>&1 || desktop_fail "no PulseAudio server: $(tail -3 "$DESKTOP_WORK/pulseaudio.log")"
    pactl set-default-sink bells
    sleep 1  # a fresh server's monitor records nothing for a moment

    # Xvfb picks a free display itself and says which once it takes connections.
    # Without -noreset it resets as its last client leaves, refusing whoever connects meanwhile.
    setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 "${DESKTOP_SCREEN:-1024x768x24}" -nolisten tcp -noreset 3>"$DESKTOP_WORK/display" >/dev/null 2>&1 &
    DESKTOP_XVFB=$!
    for _ in $(seq 100); do
        [ -s "$DESKTOP_WORK/display" ] && break
        desktop_alive "$DESKTOP_XVFB" || break
        sleep 0.05
    done
    [ -s "$DESKTOP_WORK/display" ] || desktop_fail "no virtual display"
    export DISPLAY=":$(cat "$DESKTOP_WORK/display")"
}

# desktop_wall_clock_lib OUT: builds the preload that sets a program's wall
# clock while it runs (scripts/wall_clock_shift.c; scripts/wall_clock.py sets it).
desktop_wall_clock_lib() {
    # Built aside and moved in, so checks side by side never load a half-written one.
    cc -std=gnu11 -O2 -shared -fPIC -Wall -Wextra -Werror -o "$1.$$" \
        "$(dirname "${BASH_SOURCE[0]}")/wall_clock_shift.c"
    mv -f "$1.$$" "$1"
}

# Records the sink's monitor to $1 (raw, signed 16-bit mono at 48 kHz) until desktop_stop_recording.
desktop_record() {
    parec --latency-msec=10 -d bells.monitor --format=s16le --rate=48000 --channels=1 >"$1" &
    DESKTOP_REC=$!
}

desktop_stop_recording() {
    if [ -n "${DESKTOP_REC:-}" ]; then
        kill -INT "$DESKTOP_REC" 2>/dev/null || true
        wait "$DESKTOP_REC" 2>/dev/null || true
    fi
    DESKTOP_REC=
}

desktop_stop() {
    desktop_stop_recording
    local pid
    for pid in "${DESKTOP_XVFB:-}" "${DESKTOP_PULSE:-}"; do
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    DESKTOP_XVFB="" DESKTOP_PULSE=""
    if [ -n "${DESKTOP_WORK:-}" ]; then rm -rf "$DESKTOP_WORK"; fi
}

# desktop_for_user FOLDER UID GID FILE...: copies the files into FOLDER (made
# here) for an ordinary user to run and read: a checkout may lie in a folder
# only its owner can enter. Prints nothing; fails in one line naming the
# cause when the user cannot reach FOLDER itself.
desktop_for_user() {
    local folder=$1 uid=$2 gid=$3
    shift 3
    mkdir -p "$folder"
    cp "$@" "$folder"/
    chmod -R a+rX "$folder"
    if [ "$(id -u)" = 0 ] && ! setpriv --reuid="$uid" --regid="$gid" --clear-groups test -r "$folder/$(basename "$1")"; then
        echo "FAILED: the ordinary user (uid $uid) cannot enter $folder, so this check cannot run: set TMPDIR to a folder every user can pass through" >&2
        exit 1
    fi
}

# desktop_escape_on TITLE: presses Escape on the window so titled, with the
# pointer over it, as a user would; with no window manager the keyboard
# follows the pointer.
desktop_escape_on() {
    local id
    id=$(xdotool search --name "^$1\$" | head -1)
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 8))
    sleep 0.2
    xdotool key Escape
}

# desktop_main_window [PID]: waits for the main window and prints its X window
# id; fails at once should the program PID end first.
desktop_main_window() {
    local id
    for _ in $(seq 400); do
        id=$(xdotool search --name "^Selvantora Meditation Timer$" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        if [ -n "${1:-}" ] && ! desktop_alive "$1"; then
            echo "FAILED: the program ended before its window showed" >&2
            return 1
        fi
        sleep 0.05
    done
    echo "FAILED: no main window" >&2
    return 1
}

# Prints the moments (seconds into the recording) where a bell starts: the
# level jumps well above what it was a moment before.
desktop_onsets() {
    python3 - "$1" <<'PY'
import struct, sys, math
data = open(sys.argv[1], 'rb').read()
n = len(data) // 2
samples = struct.unpack('<%dh' % n, data[:n * 2])
win = 240  # 5 ms
levels = [math.sqrt(sum(s * s for s in samples[i:i + win]) / win) / 32767
          for i in range(0, n - win, win)]
last = -1.0
for i, level in enumerate(levels):
    before = max(levels[max(0, i - 20):max(0, i - 2)] or [0])
    t = i * win / 48000
    if level > 0.02 and level > 2.5 * before + 0.005 and t - last > 0.5:
        # the first sample of the window above the noise floor
        for j in range(i * win, i * win + win):
            if abs(samples[j]) > 200:
                t = j / 48000
                break
        print("%.3f" % t)
        last = t
PY
}
