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

# Waits up to $2 tenths of a second until the command $1 succeeds, trying it
# every tenth of a second or as often as it can be run.
xsession_wait_until() {
    local deadline=$((${EPOCHREALTIME/./} + $2 * 100000))
    until eval "$1"; do
        ((${EPOCHREALTIME/./} < deadline)) || return 1
        sleep 0.1
    done
}

# The client size of window $1, in CW and CH.
xsession_client_size() {
    read -r CW CH < <(xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
}

# Asks for a client size of $2 x $3 for window $1 and waits up to 10 s until
# the window has it; CW and CH hold the size it has then.
xsession_resize() {
    xdotool windowsize "$1" "$2" "$3"
    xsession_wait_until "xsession_client_size $1 && [[ \$CW -eq $2 && \$CH -eq $3 ]]" 100
}

# True once the program has laid its window $1 out at the client height CH:
# the strip's "Clear grid" (yellow, green under the mouse) shows at its
# bottom. The X server tells a new size before the program has moved its
# controls, and a click sent in between lands in the old layout.
xsession_strip_laid_out() {
    [[ $(xwd -silent -id "$1" | python3 "$(dirname "${BASH_SOURCE[0]}")/xwd_region.py" - 140 $((CH - 31)) 46 14 \
        yellow) -ge 20 ]]
}

# Makes window $1 the active one and waits up to 10 s until it holds the
# keyboard focus, so that keys typed next reach it.
xsession_focus() {
    xsession_wait_until "[[ \$(xdotool getwindowfocus 2>/dev/null) == $1 ]] || { xdotool windowactivate $1 2>/dev/null; false; }" 100
}

# The X time of the last button or key press that window $1's program took:
# programs announce it to the window manager in _NET_WM_USER_TIME, on the
# window that _NET_WM_USER_TIME_WINDOW names or on the window itself.
xsession_user_time() {
    local holder
    holder=$(xprop -id "$1" _NET_WM_USER_TIME_WINDOW 2>/dev/null | sed -n 's/.*window id # //p')
    xprop -id "${holder:-$1}" _NET_WM_USER_TIME 2>/dev/null | sed -n 's/.* = //p'
}

# Clicks button $4 (1 when not given) at $2, $3 in window $1 once the window
# holds the keyboard focus, and waits up to 10 s until its program has taken
# the click. Keys typed next then come after the click: a window manager that
# holds clicks for itself (to focus and raise) lets keys typed meanwhile go
# first. Returns 1 where the window does not take the focus or the click.
xsession_click() {
    local before
    xsession_focus "$1" || return 1
    before=$(xsession_user_time "$1")
    xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"
    xsession_wait_until "[[ \$(xsession_user_time $1) != '$before' ]]" 100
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
