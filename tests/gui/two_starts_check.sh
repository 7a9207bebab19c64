#!/usr/bin/env bash
# Two real starts under Xvfb with a window manager (openbox): a second start
# in the folder where the program runs, even through another spelling of its
# path, shows the running window (un-minimised) and ends with status 0,
# writing nothing; a start in another folder runs its own window; a lock left
# by a program killed outright stops no later start; without XDG_RUNTIME_DIR
# (su, some remote logins) one program still runs in a folder.
set -u
program=$1
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}" ${wm:-} ${xvfb:-}; do kill -KILL "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }
for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_RUNTIME_DIR" "$work/a" "$work/b" && chmod 700 "$XDG_RUNTIME_DIR"
ln -s "$work/a" "$work/a-again"
# Without -noreset Xvfb resets as its last client leaves, refusing whoever connects meanwhile.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb gave no display"
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

windows() { xdotool search --onlyvisible --name "^Selvantora Meditation Timer\$" 2>/dev/null | sort; }
start_in() {  # starts the program in folder $1 and waits for one more window
    local before
    before=$(windows | wc -l)
    (cd "$1" && exec "$program") &
    pids+=($!)
    for _ in $(seq 100); do [ "$(windows | wc -l)" -gt "$before" ] && return 0; sleep 0.05; done
    fail "no new window for a start in $1"
}
# Ends within 10 s with status 0: a second start.
second_start_in() {
    (cd "$1" && exec "$program") &
    local pid=$! waited=0
    while kill -0 "$pid" 2>/dev/null && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
    kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "a second start in $1 still runs after 10 s"; }
    wait "$pid" || fail "a second start in $1 ended with status $?"
    echo "a second start in $1 ended with status 0 after $((waited * 100)) ms"
}

start_in "$work/a"
first=$(windows)
xdotool windowminimize --sync "$first"
second_start_in "$work/a-again"
shown=$(windows | wc -l)
[ "$shown" = 1 ] || fail "$shown windows shown after a second start in the same folder, not 1"
for _ in $(seq 30); do
    xprop -id "$first" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN || break
    sleep 0.1
done
xprop -id "$first" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN &&
    fail "the running window stayed minimised"
[ -e "$work/a/selvantora.2sx" ] && fail "the second start wrote a settings file"
echo "the running window was shown again, and nothing was written"

start_in "$work/b"
shown=$(windows | wc -l)
[ "$shown" = 2 ] || fail "$shown windows after a start in another folder, not 2"
echo "a start in another folder runs its own window"

kill -KILL "${pids[0]}"
wait "${pids[0]}" 2>/dev/null
for _ in $(seq 50); do [ "$(windows | wc -l)" = 1 ] && break; sleep 0.1; done
ls "$XDG_RUNTIME_DIR"/selvantora-*.lock >/dev/null 2>&1 || fail "no lock file was left to test with"
start_in "$work/a"
echo "after a program killed outright, its lock left behind, a new start in its folder runs"

# Without a runtime directory named, the claim goes where Qt keeps its own:
# a folder of the user's in the temporary folder.
mkdir -p "$work/tmp" "$work/c"
runtime=$XDG_RUNTIME_DIR
unset XDG_RUNTIME_DIR
export TMPDIR=$work/tmp
start_in "$work/c"
second_start_in "$work/c"
export XDG_RUNTIME_DIR=$runtime
unset TMPDIR
shown=$(windows | wc -l)
[ "$shown" = 3 ] || fail "$shown windows after two starts in a folder without XDG_RUNTIME_DIR, not 3"
ls "$work/tmp"/runtime-*/selvantora-*.lock >/dev/null 2>&1 || fail "no claim in Qt's own runtime folder"
echo "without XDG_RUNTIME_DIR, a second start in a folder shows the first"
