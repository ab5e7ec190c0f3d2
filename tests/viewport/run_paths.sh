#!/usr/bin/env bash
# The grid's two paths on X11 through the same random actions: two Xvfb
# servers with openbox, the paths window (PathsWindow.cpp) on each, one with
# the grid's own viewport window, one told to keep to Qt's backing store
# (ZELVO_X11_VIEWPORT=0), and paths.py driving both and comparing their pixels
# after every action. ZELVO_PATHS_ACTIONS (2000) and ZELVO_PATHS_SEED (a new
# one each run, printed) repeat or shorten a run.
set -euo pipefail
window=$1
here=$(dirname "$0")
source "$here/../lib/xserver.sh"
pids=()
out=$(mktemp -d)
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [[ -n ${ZELVO_PATHS_KEEP:-} ]]; then echo "shots kept in $out"; else rm -rf "$out"; fi
}
trap cleanup EXIT
displays=()
for side in own qt; do
    xserver_start 1024x768 90 140 || { echo "FAIL: no X server for the $side side"; exit 1; }
    pids+=("$XSERVER_WM_PID" "$XSERVER_PID")
    displays+=("$XSERVER_DISPLAY")
done
python3 "$here/paths.py" "$window" "${displays[0]}" "${displays[1]}" "$out"
