#!/usr/bin/env bash
# The real program's command line: --help and --version (-h and -V) print their text and
# end with status 0 before anything else happens (no display is there to
# open a window on, and the folder stays empty); any other argument is
# ignored and the window starts as usual.
#   command_line_check.sh PROGRAM VERSION
set -u
program=$1
version=$2
tmp=$(mktemp -d)
pid=""
cleanup() {
    [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
. "$(dirname "$0")/lib.sh"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# ARGS | expected status | what the first line of standard output must be
usage="Usage: selvantora [--minimized] [-h | --help | -V | --version]"
cases=(
    "--help|0|$usage"
    "-h|0|$usage"
    "--version|0|selvantora $version"
    "-V|0|selvantora $version"
    "-x --version --help|0|selvantora $version"
    "file.wav --help|0|$usage"
)
for case in "${cases[@]}"; do
    IFS='|' read -r args status first <<<"$case"
    dir=$tmp/run && rm -rf "$dir" && mkdir -p "$dir"
    # shellcheck disable=SC2086 # the arguments are split on purpose
    (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        timeout 10 "$program" $args >"$tmp/out" 2>"$tmp/err")
    got=$?
    [ "$got" = "$status" ] || fail "$args: status $got: $(head -3 "$tmp/err")"
    [ "$(head -1 "$tmp/out")" = "$first" ] || fail "$args: printed \"$(head -1 "$tmp/out")\""
    [ ! -s "$tmp/err" ] || fail "$args: printed on standard error: $(head -3 "$tmp/err")"
    [ -z "$(ls -A "$dir")" ] || fail "$args: left $(ls -A "$dir") in the folder"
done
grep -q "GPL-3.0-or-later" < <(env -u DISPLAY "$program" --version) || fail "--version names no licence"

# Output that cannot be written is an error, not a silent success.
if [ -w /dev/full ]; then
    (cd "$tmp" && env -u DISPLAY timeout 10 "$program" --help >/dev/full 2>"$tmp/err")
    got=$?
    [ "$got" = 1 ] || fail "--help into a full device ended with status $got"
fi

# Anything else is ignored: the window starts and leaves its settings file.
dir=$tmp/window && mkdir -p "$dir"
cd "$dir" || exit 1
QT_QPA_PLATFORM=offscreen setpriv --pdeathsig KILL "$program" --frobnicate -v file.wav &
pid=$!
if wait_catches_sigterm "$pid" 50; then
    kill -TERM "$pid"
    wait "$pid"
    got=$?
    pid=""
    [ "$got" = 0 ] || fail "started with other arguments, it ended with status $got"
    [ "$(stat -c %s selvantora.2sx 2>/dev/null)" = 105 ] ||
        fail "started with other arguments, it left no settings file"
else
    fail "started with other arguments, the program did not come up"
fi
[ "$failed" = 0 ] && echo "the command line: ${#cases[@]} answers and other arguments ignored"
exit "$failed"
