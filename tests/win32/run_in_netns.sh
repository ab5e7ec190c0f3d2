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

source "$here/../lib/netns.sh"
if [[ ${1:-} != --inside ]]; then
    netns_check
    netns_rerun --around "$here/../../scripts/wine-session" "$program"
fi

program=$2
work=$(mktemp -d)
trap '"$here/../../scripts/wine-session" stop; rm -rf "$work"' EXIT
netns_veth_pair zwsend zwrecv

cd "$work"
ZELVO_VETH_SENDER=zwsend ZELVO_VETH_RECEIVER=zwrecv ZELVO_VETH_FRAMES=$frames \
    "$wine_exec" --retry-failed-start "$program" &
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
