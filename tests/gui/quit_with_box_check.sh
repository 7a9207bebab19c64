#!/usr/bin/env bash
# The real program on a virtual display: with the Options dialog's message box
# up, SIGTERM or SIGHUP (a logout) must still end it within a second, saving
# its settings, rather than leave it waiting for someone to answer the box.
set -u
program=$1
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Xvfb picks a free display itself and says which once it takes connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "no virtual display"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

window() { # waits for a visible window titled exactly $1
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

status=0
for signal in TERM HUP; do
    folder=$work/$signal
    mkdir -p "$folder"
    (cd "$folder" && exec "$program") &
    pid=$!
    main=$(window "Selvantora Meditation Timer") || { echo "no main window"; exit 1; }
    sleep 0.3
    # Tab to the Options button, open it, empty the first number field and
    # press OK: the field is refused with a message box.
    xdotool windowfocus --sync "$main" key --delay 30 $(printf 'Tab %.0s' $(seq 14)) space
    options=$(window "Selvantora Options") || { echo "no Options dialog"; exit 1; }
    xdotool windowfocus --sync "$options" key --delay 30 Tab Tab ctrl+a BackSpace Return
    window "Selvantora" >/dev/null || { echo "no message box"; exit 1; }
    start=$(date +%s%N)
    kill -"$signal" "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
    took=$((($(date +%s%N) - start) / 1000000))
    if kill -0 "$pid" 2>/dev/null; then
        echo "SIG$signal with a message box up: still running after $took ms"
        kill -KILL "$pid"
        status=1
        continue
    fi
    wait "$pid"
    code=$?
    saved=$(stat -c %s "$folder/selvantora.2sx" 2>/dev/null || echo none)
    echo "SIG$signal with a message box up: ended in $took ms with status $code, settings file $saved bytes"
    [ "$code" -eq 0 ] && [ "$saved" = 105 ] || status=1
done
exit $status
