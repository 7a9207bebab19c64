# Shared by the checks that start the real program. Source it.

# Running, and not a zombie left by a crash.
alive() { [[ "$(awk '/^State:/ {print $2}' "/proc/$1/status" 2>/dev/null)" =~ ^[^Z]$ ]]; }

# wait_catches_sigterm PID SECONDS: SIGTERM before the program has its
# handler would end it the default way, so wait until it catches the signal
# (bit 15 of its caught-signal mask). Fails if it ends first or runs out of time.
wait_catches_sigterm() {
    local pid=$1 mask
    for _ in $(seq $(($2 * 20))); do
        alive "$pid" || return 1
        mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
        if [ -n "$mask" ] && (((0x$mask >> (15 - 1)) & 1)); then return 0; fi
        sleep 0.05
    done
    return 1
}
