#!/usr/bin/env bash
# The real program with the real screen reader: Orca on Xvfb with a session bus
# and an AT-SPI registry of its own, in a network namespace the test makes,
# with 200 frames a second sent over a veth pair. orca_speech.py presses the
# keys a person would and reads what Orca said from its debug log.
# Exits 77 (skipped) where Orca, the namespace or the bus cannot be had.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
source "$here/../lib/a11y.sh"
[[ ${1:-} == --inside ]] || command -v orca >/dev/null || a11y_skip "Orca is missing (package orca)"
a11y_enter "$python" --own-pids "$@"

program=$2
probe=$3
netns_veth_pair zorca0 zorca1
a11y_desktop

# 2 frames every 10 ms: 200 a second out of zorca0 and into zorca1.
"$python" "$here/frame_pace.py" zorca0 zorca1 2 0.01 &
A11Y_SENDER=$!

# Orca keeps its settings and its speech server's in a home of the test's.
export HOME=$A11Y_WORK/home XDG_RUNTIME_DIR=$A11Y_WORK/run
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
a11y_run "$python" "$here/orca_speech.py" "$program" "$probe" "$A11Y_WORK"
