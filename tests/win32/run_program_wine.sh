#!/usr/bin/env bash
# zelvo.exe under wine64 on Xvfb, in a network namespace of its own with a
# veth pair: its caption and icon, its taskbar button (no skip states, a
# button in tint2's taskbar) and its thin caption, a row a second, a burst of
# 20 frames each way showing in one row as equal rates in both ends' cells (read from the
# pixels of a window dump), four rows a second after 250 is typed into the
# interval edit, and exit code 0 when its window is closed. As
# run_in_netns.sh, it stops the prefix's Wine session and starts one inside
# the namespace, so that Wine's interface table is the namespace's. Exit 77
# (a skip) when the namespace or the display cannot be made.
#
# Nothing is timed by sleeping: each step waits for what it needs to see
# (the window laid out at its size, the focus and each click taken by the
# program, the grid cleared, the rows there, the typed text in the edit), so
# that a busy machine or Wine's slow first start only makes it slower.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
session=$here/../../scripts/wine-session

source "$here/../lib/netns.sh"

if [[ ${1:-} != --inside ]]; then
    for tool in Xvfb openbox xdotool xwd xprop wmctrl tint2; do
        command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
    netns_check
    netns_rerun --around "$session" "$1"
fi

program=$2
source "$here/../lib/xsession.sh"
source "$here/../lib/taskbar.sh"
netns_veth_pair zwsend zwrecv
xsession_start 1280x1024 || { echo "SKIP: no X display"; exit 77; }
out=$(mktemp -d)
pid=
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null
    taskbar_stop
    "$session" stop
    xsession_stop
    rm -rf "$out"
}
trap cleanup EXIT

ZELVO_WINE_DISPLAY=1 "$here/../../scripts/wine-exec" "$program" >"$out/log" 2>&1 &
pid=$!
caption=" Zelvo - UDP packet statistics - 1.0"
win=$(xsession_wait_window "^$caption\$" 120) || { echo "FAIL: no window named '$caption'"; cat "$out/log"; exit 1; }

fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi; }
name=$(xprop -id "$win" _NET_WM_NAME | sed 's/^[^"]*"\(.*\)"$/\1/')
check "caption is exactly '$caption' (got '$name')" '[[ $name == "$caption" ]]'
icon=$(xprop -id "$win" _NET_WM_ICON 2>/dev/null | head -c 200)
check "the window carries an icon" '[[ $icon == *CARDINAL* ]]'

# A taskbar button and a place in Alt+Tab: Wine leaves the skip states out
# for a window with WS_EX_APPWINDOW, and an X11 taskbar lists it. Wine makes
# the X window, with its name, when the program makes its window, and sets
# the states that the window's style has when it maps it; the window manager
# then takes it (and sets its frame's extents).
managed() {
    xwininfo -id "$win" | grep -q 'Map State: IsViewable' &&
        [[ -n $(xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.*= //p') ]]
}
xsession_wait_until managed 300 || true # the checks below say what is missing
state=$(xprop -id "$win" _NET_WM_STATE)
check "no skip-taskbar or skip-pager state (got: $state)" '[[ $state != *SKIP_TASKBAR* && $state != *SKIP_PAGER* ]]'
if taskbar_start; then
    check "tint2's taskbar shows a button for the window" 'taskbar_wait_button 10'
else
    check "tint2 shows its panel" false
fi
taskbar_stop
# Still the thin caption of a tool window, which Wine draws itself: no
# decorations asked of the window manager, and the window 8 pixels wider and
# 24 taller than its client area of 256 x 150 (the frame and that caption).
read -r _ _ decorations _ < <(xprop -id "$win" _MOTIF_WM_HINTS | sed 's/^[^=]*= //; s/,/ /g')
frame=$(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/^[^=]*= //')
read -r OW OH < <(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
check "the thin caption that Wine draws (decorations $decorations, frame $frame, window ${OW}x$OH)" \
    '[[ $decorations == 0x0 && $frame == "0, 0, 0, 0" && ${OW}x$OH == 264x174 ]]'

now() { date +%s%N; }
dump() { xwd -silent -id "$win" >"$out/$1.xwd"; }
rows_of() { python3 "$here/../lib/xwd_rows.py" "$out/$1.xwd"; }
rows_now() { xwd -silent -id "$win" | python3 "$here/../lib/xwd_rows.py" -; }
# Waits up to 20 s until the grid shows $1 rows or more.
wait_rows() { xsession_wait_until "[[ \$(rows_now) -ge $1 ]]" 200; }
clear_shown() { xsession_strip_laid_out "$win"; }
# Tall enough that a few seconds of rows stay in view. The program places
# and sizes its window as it starts, and may undo a size asked for before
# that: so asked for after its first row, and again while it is undone.
wait_rows 1 || echo "(no row 20 s after the window showed)"
for _ in 1 2 3; do
    xsession_resize "$win" 400 900 && xsession_wait_until clear_shown 100 && break
done
clear_shown || { echo "FAIL: the window did not take a client size of 400x900 and lay itself out in it (${CW}x$CH)"; exit 1; }
clear_grid() {
    local before
    before=$(rows_now)
    xsession_click "$win" 160 $((CH - 31 + 6)) || { echo "FAIL: the window took neither the focus nor the click"; exit 1; }
    # The clear has shown once fewer rows show (a tick may come right after it).
    xsession_wait_until "[[ \$(rows_now) -lt $before || \$(rows_now) -le 1 ]]" 100 ||
        { echo "FAIL: the grid did not clear ($before rows before, $(rows_now) after)"; exit 1; }
}
# Checks that rows come every $1 ms: the rows added between two dumps about
# $2 s apart, against the time that passed between them.
check_row_rate() {
    clear_grid
    local t0 t1 n ms expected
    t0=$(now)
    dump a
    sleep "$2"
    dump b
    t1=$(now)
    n=$(($(rows_of b) - $(rows_of a)))
    ms=$(((t1 - t0) / 1000000))
    expected=$((ms / $1))
    check "a row every $1 ms: $n rows in $ms ms" '[[ $n -ge $((expected * 85 / 100 - 1)) && $n -le $((expected * 115 / 100 + 1)) ]]'
}
check_row_rate 1000 4

# A burst of 20 frames each way: at 1000 ms one row shows 20 in and 20 out at
# both ends of the pair (equal cells), every other row shows the idle cells
# of lo. Two idle rows before it, and the row after the burst's.
clear_grid
wait_rows 2 || echo "(no two rows 20 s after the clear)"
sent=$(python3 "$here/send_frames.py" zwsend zwrecv 20 zwrecv zwsend 20)
wait_rows $(($(rows_now) + 2)) || echo "(no two more rows 20 s after the burst)"
dump burst
python3 "$here/xwd_cells.py" "$out/burst.xwd" >"$out/cells"
# The last three columns: lo, then the pair's ends.
busy=$(awk '$(NF-1) != $(NF-2) || $NF != $(NF-2)' "$out/cells")
check "the burst ($sent frames) shows in exactly one row" '[[ $(grep -c . <<<"$busy") -eq 1 ]]'
check "that row's two ends show the same rates, not lo's" \
    '[[ $(awk "{print (\$NF == \$(NF-1) && \$NF != \$(NF-2))}" <<<"$busy") == 1 ]]'
idle=$(awk '$(NF-1) == $(NF-2) && $NF == $(NF-2)' "$out/cells" | wc -l)
check "the other rows show the idle cells ($idle rows)" '[[ $idle -ge 2 ]]'
[[ $fail == 0 ]] || { echo "cell digests (lo, the pair's ends last), row by row:"; cat "$out/cells"; }

# 250 typed into the interval edit (30 x 13 at 101, 17 in the strip, inside
# the panel's 1-pixel border), then Tab, so that no caret shows in it. Rows
# are timed once the edit shows another text than its first, without caret.
edit_look() { xwd -silent -id "$win" | python3 "$here/../lib/xwd_region.py" - 102 $((CH - 31 + 17)) 30 13; }
first_look=$(edit_look)
xsession_click "$win" 115 $((CH - 31 + 17 + 6)) || { echo "FAIL: the edit took neither the focus nor the click"; exit 1; }
xdotool key ctrl+a BackSpace type --delay 20 250
xdotool key Tab
settled() {
    local a b
    a=$(edit_look)
    sleep 0.3
    b=$(edit_look)
    [[ $a == "$b" && $a != "$first_look" ]]
}
check "the edit shows the typed text" 'xsession_wait_until settled 100'
check_row_rate 250 3

xwd -silent -id "$win" >"$out/last.xwd"
[[ -n ${ZELVO_WINE_SCREENSHOT:-} ]] && python3 "$here/../lib/xwd2png.py" "$out/last.xwd" "$ZELVO_WINE_SCREENSHOT"

xsession_close_window "$win" "$pid" 15 || fail=1
# Once it has ended, nothing is left for the clean-up to stop.
kill -0 "$pid" 2>/dev/null || pid=
exit $fail
