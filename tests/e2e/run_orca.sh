#!/usr/bin/env bash
# The real program with the real screen reader: Orca on Xvfb with a session bus
# and an AT-SPI registry of its own, in a network namespace the test makes,
# with 200 frames a second sent over a veth pair. orca_speech.py presses the
# keys a person would and reads what Orca said from its debug log.
# Exits 77 (skipped) where Orca, the namespace or the bus cannot be had.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
source "$here/../lib/netns.sh"
source "$here/../lib/a11y.sh"

if [[ ${1:-} != --inside ]]; then
    command -v orca >/dev/null || a11y_skip "Orca is missing (package orca)"
    a11y_require "$python"
    netns_check
    netns_rerun "$(realpath "$1")" "$(realpath "$2")"
fi

program=$2
probe=$3
netns_veth_pair zorca0 zorca1
source "$here/../lib/xsession.sh"
xsession_start 1024x768
work=$(mktemp -d)
cleanup() {
    [[ -n ${sender:-} ]] && kill "$sender" 2>/dev/null
    xsession_stop
    [[ -n ${ZELVO_KEEP_WORK:-} ]] && cp -r "$work" "$ZELVO_KEEP_WORK"
    rm -rf "$work"
}
trap cleanup EXIT

# 2 frames every 10 ms: 200 a second out of zorca0 and into zorca1.
"$python" "$here/frame_pace.py" zorca0 zorca1 2 0.01 &
sender=$!

# Orca keeps its settings and its speech server's in a home of the test's.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
set +e
dbus-run-session -- "$python" "$here/orca_speech.py" "$program" "$probe" "$work"
code=$?
set -e
a11y_exit $code
