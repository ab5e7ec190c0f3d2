# Starts a private X server with a window manager; shared by the tests'
# xsession.sh and the benchmarks' session.sh. Source it.
#
# xserver_start SIZE FIRST LAST: Xvfb at SIZE (e.g. 1280x1024) on the first
# free display from :FIRST to :LAST, and openbox on it, waiting until both
# answer. Sets XSERVER_DISPLAY, XSERVER_PID and XSERVER_WM_PID; stopping them
# is the caller's.
xserver_start() {
    local size=$1 first=$2 last=$3 n
    for n in $(seq "$first" "$last"); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 "${size}x24" -dpi 96 -nolisten tcp >/dev/null 2>&1 &
        XSERVER_PID=$!
        XSERVER_DISPLAY=":$n"
        for _ in $(seq 50); do
            DISPLAY=$XSERVER_DISPLAY xdpyinfo >/dev/null 2>&1 && break
            sleep 0.1
        done
        if DISPLAY=$XSERVER_DISPLAY xdpyinfo >/dev/null 2>&1; then
            DISPLAY=$XSERVER_DISPLAY openbox >/dev/null 2>&1 &
            XSERVER_WM_PID=$!
            for _ in $(seq 50); do
                DISPLAY=$XSERVER_DISPLAY wmctrl -m >/dev/null 2>&1 && return 0
                sleep 0.1
            done
            return 0
        fi
        kill "$XSERVER_PID" 2>/dev/null || true
    done
    echo "no free X display for Xvfb" >&2
    return 1
}
