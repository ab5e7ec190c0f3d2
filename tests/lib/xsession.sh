# A private X display with a window manager, for tests and scripts that run the
# real program. Source it, then call xsession_start; it is stopped on exit.

source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

xsession_start() {
    xserver_start "${1:-1280x1024}" 90 140 || return 1
    XVFB_PID=$XSERVER_PID
    WM_PID=$XSERVER_WM_PID
    export DISPLAY=$XSERVER_DISPLAY
    trap xsession_stop EXIT
}

xsession_stop() {
    [[ -n ${WM_PID:-} ]] && kill "$WM_PID" 2>/dev/null || true
    [[ -n ${XVFB_PID:-} ]] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null
    return 0
}

# The id of the first window whose name contains $1, waiting up to $2 seconds.
xsession_wait_window() {
    local name=$1 seconds=${2:-10} id
    for _ in $(seq $((seconds * 10))); do
        id=$(xdotool search --name "$name" 2>/dev/null | head -n1)
        [[ -n $id ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Closes window $1 through the window manager and checks that process $2, the
# program that showed it, then ends within $3 seconds with exit code 0; says
# "ok: ..." or "FAIL: ..." and returns 1 on a failure. Reaps the process when it
# has ended.
xsession_close_window() {
    local win=$1 pid=$2 seconds=$3 code=0
    wmctrl -i -c "$win"
    for _ in $(seq $((seconds * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: still running $seconds s after its window was closed"
        return 1
    fi
    wait "$pid" || code=$?
    if [[ $code -ne 0 ]]; then
        echo "FAIL: exit code 0 after closing (got $code)"
        return 1
    fi
    echo "ok: exit code 0 after closing (got $code)"
}
