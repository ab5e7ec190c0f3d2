#!/usr/bin/env bash
# The real program under Xvfb and a window manager, with tint2's taskbar on
# the same display: the window is an ordinary top-level window (normal type
# alone, transient for nothing, no skip-taskbar or skip-pager state, only a
# close button among the window manager's functions), the taskbar shows a
# button for it that brings the window back once it was minimised, Alt+Tab
# reaches it from another window, and its button shows the window's caption:
# a stand-in window named as the program's window gets a button of the same
# pixels, and one named otherwise does not.
# Exit 77 (a skip) when tint2 or xmessage is not installed.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in tint2 xmessage; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
source "$here/../lib/xsession.sh"
source "$here/../lib/taskbar.sh"
xsession_start 1280x1024
out=$(mktemp -d)
pid= stand_in_pid=
cleanup() {
    for p in $pid $stand_in_pid; do kill "$p" 2>/dev/null || true; done
    taskbar_stop
    xsession_stop
    rm -rf "$out"
}
trap cleanup EXIT

fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi; }
# Polls a condition every 0.1 s for up to $1 seconds.
wait_until() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 10))); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}

taskbar_start || { echo "FAIL: tint2 shows no panel"; exit 1; }
check "the taskbar shows no button before the program starts" '! taskbar_shows_button'

"$program" >"$out/log" 2>&1 &
pid=$!
caption=" Zelvo - UDP packet statistics - 1.0"
win=$(xsession_wait_window "^$caption\$" 30) || { echo "FAIL: no window"; cat "$out/log"; exit 1; }
# Mapped and managed: openbox has put its frame around it.
wait_until 10 '[[ -n $(xprop -id "$win" _NET_FRAME_EXTENTS | sed -n "s/.*= //p") ]]' || true

type=$(xprop -id "$win" _NET_WM_WINDOW_TYPE | sed 's/^[^=]*= //')
check "_NET_WM_WINDOW_TYPE is _NET_WM_WINDOW_TYPE_NORMAL alone (got $type)" \
    '[[ $type == _NET_WM_WINDOW_TYPE_NORMAL ]]'
transient=$(xprop -id "$win" WM_TRANSIENT_FOR)
check "no WM_TRANSIENT_FOR (got: $transient)" '[[ $transient == *"not found"* ]]'
state=$(xprop -id "$win" _NET_WM_STATE)
check "no skip-taskbar or skip-pager state (got: $state)" '[[ $state != *SKIP_* ]]'
# Motif hints: flags, functions, decorations, ... Functions: 2 resize, 4 move,
# 8 minimise, 16 maximise, 32 close.
read -r mwm_flags functions _ < <(xprop -id "$win" _MOTIF_WM_HINTS | sed 's/^[^=]*= //; s/,/ /g')
check "the window manager may close, move and resize it, not minimise or maximise it (functions $functions)" \
    '(( (mwm_flags & 1) && functions == (32 | 4 | 2) ))'

check "the taskbar shows a button for the window" 'taskbar_wait_button 10'
taskbar_settled || true
program_button=$TASKBAR_DIGEST

# Found again: minimised, it comes back from its button.
xdotool windowminimize "$win"
viewable() { xwininfo -id "$win" | grep -q 'Map State: IsViewable'; }
check "the window is minimised" 'wait_until 10 "! viewable"'
taskbar_click_first
check "a click on its taskbar button brings it back" 'wait_until 10 viewable'

# A second window takes the focus; Alt+Tab, openbox's window switcher, gives
# it back to the program's window.
xmessage -title "Another window" "stand-in" >/dev/null 2>&1 &
stand_in_pid=$!
stand_in=$(xsession_wait_window "^Another window\$" 10) || { echo "FAIL: no stand-in window"; exit 1; }
active() { [[ $(xprop -root _NET_ACTIVE_WINDOW) == *"# $(printf 0x%x "$1")" ]]; }
xdotool windowactivate --sync "$stand_in" 2>/dev/null || true
check "the other window has the focus" "wait_until 10 'active $stand_in'"
xdotool key alt+Tab
check "Alt+Tab from another window activates the program's window" "wait_until 10 'active $win'"

xsession_close_window "$win" "$pid" 10 || fail=1
kill -0 "$pid" 2>/dev/null || pid=

# The button shows the window's name: the stand-in window, now alone, gets a
# button of other pixels, and renamed as the program's window, the program's
# button.
taskbar_settled || true
other_button=$TASKBAR_DIGEST
check "a window named otherwise gets a button of other pixels" \
    '[[ -n $other_button && $other_button != "$program_button" ]]'
xdotool set_window --name "$caption" "$stand_in"
check "a window named '$caption' gets the program's button: it shows the caption" \
    'wait_until 10 "taskbar_shows_button && [[ \$TASKBAR_DIGEST == $program_button ]]"'
exit $fail
