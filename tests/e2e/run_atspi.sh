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
source "$here/../lib/a11y.sh"
a11y_enter "$python" "$@"

program=$2
probe=$3
ip link set lo up
a11y_desktop

# 20 datagrams every 100 ms over loopback: 200 a second out and as many in.
"$python" "$here/udp_pace.py" 20 0.1 &
A11Y_SENDER=$!

a11y_run "$python" "$here/atspi_table.py" "$program" "$probe"
