#!/usr/bin/env bash
# The real program as an assistive tool sees it, under Xvfb with a session bus
# and the AT-SPI registry of its own, in a network namespace the test makes:
# the table is found, the newest row's loopback rates are read against the
# datagrams the test sends, the table copied with Ctrl+Shift+C is pasted by
# another program, and "Clear grid" is pressed through its action.
# Exits 77 (skipped) where the namespace or the bus cannot be had.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
source "$here/../lib/netns.sh"
source "$here/../lib/a11y.sh"

if [[ ${1:-} != --inside ]]; then
    a11y_require "$python"
    netns_check
    # Everything from here on, Xvfb and both buses included, runs inside the
    # namespace, so their sockets, abstract ones too, are all in one place.
    netns_rerun "$(realpath "$1")" "$(realpath "$2")"
fi

program=$2
probe=$3
ip link set lo up
source "$here/../lib/xsession.sh"
xsession_start 1024x768
out=$(mktemp -d)
cleanup() {
    [[ -n ${sender:-} ]] && kill "$sender" 2>/dev/null
    xsession_stop
    rm -rf "$out"
}
trap cleanup EXIT

# 20 datagrams every 100 ms over loopback: 200 a second out and as many in.
"$python" "$here/udp_pace.py" 20 0.1 &
sender=$!

# A session bus of its own; the accessibility bus and the registry are started
# from it on demand, as on a desktop.
set +e
dbus-run-session -- bash -c '
    dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 ||
        { echo "SKIP: the accessibility bus does not start"; exit 77; }
    # What a desktop does when a screen reader is turned on.
    dbus-send --session --dest=org.a11y.Bus --type=method_call /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true
    "$1" "$2" "$3" "$4"
' bash "$python" "$here/atspi_table.py" "$program" "$probe"
code=$?
set -e
a11y_exit $code
