# Sourced by the end-to-end scripts: what they start goes in `pids`, and `stop_started` stops it;
# `poll` waits for a command to succeed.

pids=()

# Stops every process in `pids` and waits for each, then forgets them.
stop_started() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    pids=()
}

# Waits up to $1 tenths of a second for the command that follows to succeed.
poll() {
    local tries=$1
    shift
    for _ in $(seq 1 "$tries"); do
        if "$@"; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}
