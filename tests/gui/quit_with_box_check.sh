#!/usr/bin/env bash
# The real program on a virtual display: with the Options dialog's message box
# up, SIGTERM or SIGHUP (a logout) must still end it, saving its settings,
# rather than leave it waiting for someone to answer the box.
set -u
program=$1
work=$(mktemp -d)
pid="" xvfb=""
cleanup() {
    [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }
# Running, and not a zombie left by a crash.
alive() { [[ "$(awk '/^State:/ {print $2}' "/proc/$1/status" 2>/dev/null)" =~ ^[^Z]$ ]]; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
# This checks the program on X, whatever platform the caller's environment names.
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
unset WAYLAND_DISPLAY
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Xvfb picks a free display itself and says which once it takes connections.
# Without -noreset it resets as its last client leaves, refusing whoever connects meanwhile.
# It ends with this script, should the script be killed outright.
setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    alive "$xvfb" || fail "Xvfb ended at start"
    sleep 0.05
done
[ -s "$work/display" ] || fail "no virtual display"
export DISPLAY=":$(cat "$work/display")"
# Says, when the program finds no display, whether ours went away.
display_state() {
    if ! alive "$xvfb"; then
        echo "Xvfb for $DISPLAY has ended: $(tail -3 "$work/xvfb.log")"
    elif ! xdotool getmouselocation >/dev/null 2>&1; then
        echo "Xvfb for $DISPLAY runs but takes no client"
    else
        echo "Xvfb for $DISPLAY runs and answers"
    fi
}
xdotool getmouselocation >/dev/null 2>&1 || fail "the virtual display does not answer; $(display_state)"

window() { # waits for a visible window titled exactly $1, while the program runs
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        alive "$pid" || return 1
        sleep 0.1
    done
    return 1
}

status=0
for signal in TERM HUP; do
    folder=$work/$signal
    mkdir -p "$folder"
    # Ended with this script, should the script be killed outright.
    (cd "$folder" && exec setpriv --pdeathsig KILL "$program") &
    pid=$!
    main=$(window "Selvantora Meditation Timer") || fail "no main window; $(display_state)"
    sleep 0.3
    # Tab to the Options button, open it, empty the first number field and
    # press OK: the field is refused with a message box.
    xdotool windowfocus --sync "$main" key --delay 30 $(printf 'Tab %.0s' $(seq 14)) space
    options=$(window "Selvantora Options") || fail "no Options dialog"
    xdotool windowfocus --sync "$options" key --delay 30 Tab Tab ctrl+a BackSpace Return
    window "Selvantora" >/dev/null || fail "no message box"
    start=$(date +%s%N)
    kill -"$signal" "$pid"
    # It ends at once; a program waiting for the box to be answered never
    # would, so the bound only has to outlast a busy machine.
    for _ in $(seq 200); do alive "$pid" || break; sleep 0.05; done
    took=$((($(date +%s%N) - start) / 1000000))
    if alive "$pid"; then
        echo "SIG$signal with a message box up: still running after $took ms"
        kill -KILL "$pid"
        wait "$pid" 2>/dev/null
        pid=""
        status=1
        continue
    fi
    wait "$pid"
    code=$?
    pid=""
    saved=$(stat -c %s "$folder/selvantora.2sx" 2>/dev/null || echo none)
    echo "SIG$signal with a message box up: ended in $took ms with status $code, settings file $saved bytes"
    [ "$code" -eq 0 ] && [ "$saved" = 105 ] || status=1
done
exit $status
