#!/usr/bin/env bash
# Starts the program on the offscreen platform in an empty folder, sends it
# SIGTERM, and expects it to end through its close path with status 0.
set -u
program=$1
dir=$(mktemp -d)
pid=""
cleanup() {
    [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
. "$(dirname "$0")/lib.sh"
cd "$dir"
# Ended with this script, should the script be killed outright.
QT_QPA_PLATFORM=offscreen setpriv --pdeathsig KILL "$program" &
pid=$!
caught=""
wait_catches_sigterm "$pid" 10 && caught=1
alive "$pid" || { echo "the program did not stay up"; exit 1; }
[ -n "$caught" ] || { echo "the program does not catch SIGTERM 10 s after its start"; exit 1; }
sleep 0.5  # its window is up by now on an idle machine; the signal waits if not
kill -TERM "$pid"
# A program that ignored the signal would run on for good: the bound only has
# to outlast a busy machine.
for _ in $(seq 200); do
    alive "$pid" || break
    sleep 0.05
done
if alive "$pid"; then
    echo "still running 10 s after SIGTERM"
    exit 1
fi
wait "$pid"
status=$?
pid=""
echo "exit status $status"
[ "$status" -eq 0 ]
