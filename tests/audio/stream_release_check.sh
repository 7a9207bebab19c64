#!/usr/bin/env bash
# Bells cut at random moments, through the real player and a real PulseAudio
# server with a null sink, leave no stream on the server once the player is
# idle and closed: an open stream, even a silent one, keeps the output awake.
#   stream_release_check.sh STRESS [SEED [EVENTS]]
set -euo pipefail
stress=$1 seed=${2:-26} events=${3:-300}
for tool in pulseaudio pactl sox; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed"; exit 1; }
done
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime PULSE_RUNTIME_PATH=$work/runtime/pulse HOME=$work
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/pulse_server.sh"
start_pulse_server

# Several formats, so streams differ in what the server sets up; the last one
# short, so the player falls idle soon.
cd "$work"
sox -D -n -r 44100 -b 16 -c 2 tone44.wav synth 3 sine 440 vol 0.3
sox -D -n -r 11025 -b 8 -c 1 tone8.wav synth 1 sine 440 vol 0.3
sox -D -n -r 48000 -e floating-point -b 32 -c 1 float.wav synth 0.5 sine 440 vol 0.3
sox -D -n -r 22050 -b 16 -c 1 short.wav synth 0.05 sine 440 vol 0.3

echo "seed $seed, $events events"
"$stress" "$seed" "$events" chime tone44.wav tone8.wav float.wav short.wav
