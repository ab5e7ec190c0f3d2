# A private X display with a window manager, for tests and scripts that run the
# real program. Source it, then call xsession_start; it is stopped on exit.

xsession_start() {
    local size=${1:-1280x1024}
    for n in $(seq 90 140); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 "${size}x24" -dpi 96 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        for _ in $(seq 50); do
            xdpyinfo >/dev/null 2>&1 && break
            sleep 0.1
        done
        if xdpyinfo >/dev/null 2>&1; then
            openbox >/dev/null 2>&1 &
            WM_PID=$!
            trap xsession_stop EXIT
            for _ in $(seq 50); do
                wmctrl -m >/dev/null 2>&1 && return 0
                sleep 0.1
            done
            return 0
        fi
        kill "$XVFB_PID" 2>/dev/null
    done
    echo "no free X display for Xvfb" >&2
    return 1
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
