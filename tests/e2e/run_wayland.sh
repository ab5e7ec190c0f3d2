#!/usr/bin/env bash
# The real program as a native Wayland client of a headless Weston, read from
# its own protocol log (WAYLAND_DEBUG): one xdg toplevel with the caption and
# the desktop entry's name as app id, and no parent (xdg_toplevel.set_parent
# never called with a toplevel), so that shells list it as a window of its
# own. Exit 77 (a skip) when Weston or Qt's Wayland platform is not installed.
set -euo pipefail
program=$1
command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 77; }
plugin=$(find /usr/lib/*/qt6/plugins/platforms -name 'libqwayland-generic.so' 2>/dev/null | head -n1)
[[ -n $plugin ]] || { echo "SKIP: Qt's Wayland platform (qt6-wayland) is not installed"; exit 77; }

out=$(mktemp -d)
chmod 700 "$out"
weston_pid= pid=
cleanup() {
    for p in $pid $weston_pid; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$out"
}
trap cleanup EXIT
# Polls a command every 0.1 s for up to $1 seconds.
wait_until() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

XDG_RUNTIME_DIR=$out weston --backend=headless-backend.so --socket=zelvo-test --idle-time=0 \
    </dev/null >"$out/weston.log" 2>&1 &
weston_pid=$!
wait_until 10 test -S "$out/zelvo-test" || { echo "FAIL: Weston did not start"; cat "$out/weston.log"; exit 1; }

XDG_RUNTIME_DIR=$out WAYLAND_DISPLAY=zelvo-test QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
    "$program" </dev/null >"$out/log" 2>&1 &
pid=$!
# Everything the toplevel says of itself comes before its first frame, which
# answers the compositor's first configure.
if ! wait_until 20 grep -q 'xdg_surface@[0-9]*\.ack_configure' "$out/log"; then
    echo "FAIL: no toplevel configured within 20 s"
    tail -n 40 "$out/log"
    exit 1
fi
sleep 1 # a second toplevel or a late set_parent would come by now

fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi; }
toplevels=$(grep -c '\.get_toplevel(' "$out/log" || true)
check "one toplevel (got $toplevels)" '[[ $toplevels -eq 1 ]]'
caption=" Zelvo - UDP packet statistics - 1.0"
check "its title is '$caption'" 'grep -qF "set_title(\"$caption\")" "$out/log"'
check "its app id is org.zelvo.Zelvo" 'grep -qF "set_app_id(\"org.zelvo.Zelvo\")" "$out/log"'
parents=$(grep '\.set_parent(' "$out/log" | grep -v 'set_parent(nil)' || true)
check "no parent: set_parent is never called with a toplevel (got: ${parents:-none})" '[[ -z $parents ]]'
exit $fail
