# Helpers for bench/run: private X servers with a window manager, and a
# network namespace whose interfaces carry traffic. Source it; everything
# started here is ended by bench_cleanup (run it on exit).

BENCH_PIDS=()
BENCH_NETNS=()

bench_cleanup() {
    local pid ns
    for pid in "${BENCH_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for ns in "${BENCH_NETNS[@]}"; do
        for pid in $(ip netns pids "$ns" 2>/dev/null); do
            kill "$pid" 2>/dev/null || true
        done
        ip netns del "$ns" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}

source "$(dirname "${BASH_SOURCE[0]}")/../../tests/lib/xsession.sh"

# Starts Xvfb at SIZE (e.g. 1920x1080) on a free display, and openbox on it.
# Sets X_DISPLAY, X_PID and WM_PID.
bench_xserver() {
    xserver_start "$1" 150 199 || return 1
    X_DISPLAY=$XSERVER_DISPLAY
    X_PID=$XSERVER_PID
    WM_PID=$XSERVER_WM_PID
    BENCH_PIDS+=("$X_PID" "$WM_PID")
}

bench_xserver_stop() {
    kill "$WM_PID" "$X_PID" 2>/dev/null || true
    wait "$WM_PID" "$X_PID" 2>/dev/null || true
}

# A namespace with 16 interfaces that all carry traffic: lo, pinged on its
# own, and 15 veth ends, each pinging its peer in a second namespace 20 times
# a second. Sets NETNS.
bench_traffic_netns() {
    NETNS=zelvo-bench-$$
    local peers=zelvo-bench-peers-$$ i
    ip netns add "$NETNS"
    ip netns add "$peers"
    BENCH_NETNS+=("$NETNS" "$peers")
    ip -n "$NETNS" link set lo up
    ip -n "$peers" link set lo up
    for i in $(seq 0 14); do
        ip -n "$NETNS" link add "veth$i" type veth peer name "peer$i" netns "$peers"
        ip -n "$NETNS" addr add "10.77.$i.1/24" dev "veth$i"
        ip -n "$peers" addr add "10.77.$i.2/24" dev "peer$i"
        ip -n "$NETNS" link set "veth$i" up
        ip -n "$peers" link set "peer$i" up
    done
    for i in $(seq 0 14); do
        ip netns exec "$NETNS" ping -q -i 0.05 "10.77.$i.2" >/dev/null 2>&1 &
        BENCH_PIDS+=($!)
    done
    ip netns exec "$NETNS" ping -q -i 0.05 127.0.0.1 >/dev/null 2>&1 &
    BENCH_PIDS+=($!)
}

# A display number that neither an X server nor xtrace holds.
bench_free_display() {
    local n
    for n in $(seq 200 249); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        echo ":$n"
        return 0
    done
    echo "no free X display" >&2
    return 1
}

# The window's client size "W H".
bench_client_size() {
    DISPLAY=$1 xwininfo -id "$2" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'
}

# Maximises the window of CAPTION on DISPLAY and sets its interval to 100 ms
# through the edit box, as a user would: click into it, select all, type.
# Prints the window's id.
bench_zelvo_full_speed() {
    local display=$1 caption=$2 win w h
    win=$(DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name "$caption" | head -n1)
    read -r w h < <(bench_client_size "$display" "$win")
    DISPLAY=$display wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
    DISPLAY=$display xsession_wait_until "[[ \$(bench_client_size $display $win) != '$w $h' ]]" 100
    read -r w h < <(bench_client_size "$display" "$win")
    # The edit box: 101, 17 in the strip, which is the bottom 30 pixels of the
    # grid's panel inside its 1-pixel border. Keys typed before the click has
    # reached the program would go elsewhere.
    DISPLAY=$display xsession_click "$win" $((1 + 101 + 15)) $((h - 31 + 17 + 6)) ||
        echo "bench: the edit of window $win on $display did not take the click" >&2
    DISPLAY=$display xdotool key ctrl+a type 100
    echo "$win"
}

# The terminal peer: what a person could run instead to see the same table, a
# row per interval and a column per interface, maximised from its start. One
# word each, for the callers that split it.
BENCH_TERMINAL_PEER="xterm -maximized -T zelvo-terminal-peer -e ifstat -n -t 0.1"
