# Starts a private X server with a window manager; shared by the tests'
# xsession.sh and the benchmarks' session.sh. Source it.
#
# xserver_start SIZE FIRST LAST: Xvfb at SIZE (e.g. 1280x1024) on the first
# free display from :FIRST to :LAST, and openbox on it, waiting until both
# answer: up to 30 s each, as a busy machine starts them slowly, and a window
# shown before the window manager runs is not given the focus, nor closed.
# Sets XSERVER_DISPLAY, XSERVER_PID and XSERVER_WM_PID; stopping them is the
# caller's. Returns 1, with both stopped, when either does not answer.
xserver_start() {
    local size=$1 first=$2 last=$3 n ready
    for n in $(seq "$first" "$last"); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        # The display is claimed first, for as long as this shell and the
        # servers it starts live: two tests in process views of their own
        # (run_orca.sh) cannot tell each other's server apart by the pid in
        # the lock file, and both would take a display they started at once.
        exec {XSERVER_CLAIM}>"/tmp/zelvo-display-$n.claim"
        if ! flock -n "$XSERVER_CLAIM" || [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; then
            exec {XSERVER_CLAIM}>&-
            continue
        fi
        Xvfb ":$n" -screen 0 "${size}x24" -dpi 96 -nolisten tcp >/dev/null 2>&1 &
        XSERVER_PID=$!
        XSERVER_DISPLAY=":$n"
        # Another test may have taken the display between the look and the
        # start: then the lock holds the other server's pid, and this one ends.
        if ! xserver_wait "xserver_owned $n" "$XSERVER_PID"; then
            kill "$XSERVER_PID" 2>/dev/null || true
            exec {XSERVER_CLAIM}>&-
            continue
        fi
        # Openbox answers wmctrl before its start-up is through: what it runs
        # with --startup runs after that.
        ready=$(mktemp -u /tmp/zelvo-openbox-ready.XXXXXX)
        DISPLAY=$XSERVER_DISPLAY openbox --startup "touch $ready" >/dev/null 2>&1 &
        XSERVER_WM_PID=$!
        if xserver_wait "test -e $ready" "$XSERVER_WM_PID"; then
            rm -f "$ready"
            return 0
        fi
        echo "openbox did not start on $XSERVER_DISPLAY" >&2
        kill "$XSERVER_WM_PID" "$XSERVER_PID" 2>/dev/null || true
        return 1
    done
    echo "no free X display for Xvfb" >&2
    return 1
}

# xserver_owned N: display :N is the one of server XSERVER_PID, and answers.
xserver_owned() {
    [[ $(tr -dc 0-9 <"/tmp/.X$1-lock" 2>/dev/null) == "$XSERVER_PID" ]] && xdpyinfo >/dev/null 2>&1
}

# xserver_wait COMMAND PID: waits up to 30 s until COMMAND succeeds on the
# new display, while process PID lives.
xserver_wait() {
    local _
    for _ in $(seq 300); do
        DISPLAY=$XSERVER_DISPLAY $1 >/dev/null 2>&1 && return 0
        kill -0 "$2" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
