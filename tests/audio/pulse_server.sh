# Sourced by the audio checks: start_pulse_server starts a PulseAudio server
# with a null sink "bells" as the caller's own child, in $work (which the
# caller makes, and whose trap kills $server), and waits until it answers.
start_pulse_server() {
    # In the foreground, as the script's own child: ended by its id, and with
    # the script should that be killed outright.
    setpriv --pdeathsig TERM pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n \
        --load="module-null-sink sink_name=bells rate=48000" --load="module-native-protocol-unix" \
        >/dev/null 2>"$work/server.log" &
    server=$!
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    pactl info >/dev/null 2>&1 || { echo "FAILED: no PulseAudio server:"; cat "$work/server.log"; exit 1; }
    pactl set-default-sink bells
}
