#!/usr/bin/env bash
# Runs the Windows program $1 (VethCountersTest) under Wine in a network
# namespace of its own, with a veth pair and IPv6 off on both ends, and sends
# it FRAMES frames from one end to the other once it has taken its first
# reading. Wine reads interfaces in its device process, started by the
# prefix's wineserver: so the prefix's server is stopped first and a new one
# starts inside the namespace (CTest runs this test alone).
# Exit 77 (a skip) when the namespace cannot be made.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine_exec=$here/../../scripts/wine-exec
program=$1
frames=37

if [[ ${1:-} != --inside ]]; then
    if ! unshare -n true 2>/dev/null; then
        echo "SKIP: cannot make a network namespace (needs root or user namespaces)"
        exit 77
    fi
    if ! command -v ip >/dev/null; then
        echo "SKIP: iproute2's ip is not installed"
        exit 77
    fi
    session=$here/../../scripts/wine-session
    "$session" stop
    status=0
    unshare -n "$0" --inside "$program" || status=$?
    # The session again, outside, for the tests after this one.
    "$session" start
    exit $status
fi

program=$2
work=$(mktemp -d)
trap '"$here/../../scripts/wine-session" stop; rm -rf "$work"' EXIT
echo 1 >/proc/sys/net/ipv6/conf/default/disable_ipv6
ip link set lo up
ip link add name zwsend type veth peer name zwrecv
for end in zwsend zwrecv; do
    echo 1 >/proc/sys/net/ipv6/conf/$end/disable_ipv6
    ip link set $end up
done
# Frames are dropped until the kernel has the pair running.
for _ in $(seq 100); do
    [[ $(cat /sys/class/net/zwrecv/operstate 2>/dev/null || ip -o link show zwrecv) == *UP* ]] && break
    sleep 0.05
done

cd "$work"
ZELVO_VETH_SENDER=zwsend ZELVO_VETH_RECEIVER=zwrecv ZELVO_VETH_FRAMES=$frames \
    "$wine_exec" "$program" &
pid=$!
for _ in $(seq 600); do
    [[ -e ready ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if [[ -e ready ]]; then
    sent=$(python3 "$here/send_frames.py" zwsend zwrecv $frames)
    echo "sent $sent frames from zwsend to zwrecv"
    touch sent
fi
wait "$pid"
