#!/usr/bin/env bash
# The real program under a stream of user actions, at a 100 ms interval, in a
# network namespace of its own (lo and one veth pair). For the whole run it is
# resized (now and then to a few pixels), its show/hide menu opened and closed,
# its grid cleared, clicked with every button, double-clicked for the about
# box, its column borders dragged, the focus moved with Tab and the grid's keys
# pressed, and its interval edit typed into. It must keep adding rows,
# stay alive, show no error box, grow in memory by no more than the rows it
# may hold, and exit with code 0 when its window is closed.
#
# ZELVO_STRESS_SECONDS: length of the run after start-up (default 180).
# ZELVO_STRESS_SEED: seed of the random actions (printed, to repeat a run).
set -uo pipefail
program=$1
seconds=${ZELVO_STRESS_SECONDS:-180}
seed=${ZELVO_STRESS_SEED:-$(($(date +%s) % 32768))}
here=$(cd "$(dirname "$0")" && pwd)
rows_py=$here/../lib/xwd_rows.py
box_title="Zelvo - UDP Packet counter"

# The interfaces the program sees: lo and one veth pair.
interfaces=3
netns_setup='ip link set lo up && ip link add zs0 type veth peer name zs1 && ip link set zs0 up && ip link set zs1 up'
if ! unshare -n -- bash -c "$netns_setup" >/dev/null 2>&1; then
    echo "SKIP: cannot make a network namespace with a veth pair here (needs root, unshare and ip)"
    exit 77
fi

source "$here/../lib/xsession.sh"
xsession_start 1280x1024 || exit 1
out=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; xsession_stop; rm -rf "$out"' EXIT

# A runtime folder of its own keeps Qt quiet about a missing one, so that
# whatever it prints is worth reading.
export XDG_RUNTIME_DIR=$out/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The program itself is the namespace's first process: $! is its pid.
unshare -n -- bash -c "$netns_setup && exec \"\$0\"" "$program" >"$out/log" 2>&1 &
pid=$!
win=$(xsession_wait_window "Zelvo - UDP packet statistics" 15) || {
    echo "FAIL: no window"
    cat "$out/log"
    exit 1
}

RANDOM=$seed
failures=0
trail=
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
declare -A done_count=()
counted() { done_count[$1]=$((${done_count[$1]:-0} + 1)); }

rss_kb() { awk '/^VmRSS:/{print $2}' "/proc/$pid/status" 2>/dev/null; }
alive() { kill -0 "$pid" 2>/dev/null; }
rand() { echo $(($1 + RANDOM % ($2 - $1 + 1))); } # in [$1, $2]

# The client area's size, in CW and CH.
read_size() { read -r CW CH < <(xdotool getwindowgeometry "$win" | awk '/Geometry:/{split($2, s, "x"); print s[1], s[2]}'); }

# Asks for a client size and waits for it: a size with room for the strip as
# long as a busy window manager takes (60 s), a tiny one up to 2 s, since the
# window manager may give another one. CW and CH then hold the size the window
# has. Where that has room for the strip, the program's layout is waited for,
# the size read again at each look, so that a size that comes late is the one
# looked at.
resize_to() {
    local want_w=$1 want_h=$2 tenths=20
    ((want_w >= 190 && want_h >= 60)) && tenths=600
    xdotool windowsize "$win" "$want_w" "$want_h"
    xsession_wait_until 'read_size && [[ $CW -eq $want_w && $CH -eq $want_h ]]' $tenths
    xsession_wait_until strip_laid_out_if_room 600 || fail "the strip not laid out at ${CW}x$CH"
}
strip_laid_out_if_room() {
    read_size
    ((CW < 190 || CH < 60)) || xsession_strip_laid_out "$win"
}

# Qt takes a left press within its double-click time (400 ms) and distance
# (5 px) of the one before as a double-click, whichever actions sent them: a
# drag that barely moved a border, then a press on that border, open the
# about box. So each action's left press waits until 600 ms have passed since
# the last one returned; xdotool returns once the server has taken its events,
# so the server's times are at least as far apart.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
last_press_ms=0
# Runs a command that sends a left press once the gap has passed; its status
# is the command's, and its end starts the next gap.
left_press() {
    local wait=$((last_press_ms + 600 - $(now_ms))) code=0
    ((wait > 0)) && sleep "$(printf '%d.%03d' $((wait / 1000)) $((wait % 1000)))"
    "$@" || code=$?
    last_press_ms=$(now_ms)
    return $code
}

# Moves the pointer to $1, $2 in the main window and waits up to 10 s until
# no other window of the program is under it. A header tip opens below the
# pointer and hides once the pointer has left the header; in a low window it
# covers the strip, and a press sent the moment the pointer lands there
# reaches the tip before the program has hidden it. A hand is never that fast.
point_at() {
    xdotool mousemove --window "$win" "$1" "$2"
    xsession_wait_until '! pointer_on_other_window' 100
}
pointer_on_other_window() {
    local under
    under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
    xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$win" | grep -qx "$under"
}

click_at() {
    point_at "$1" "$2"
    if [[ ${3:-1} == 1 ]]; then
        left_press xdotool click 1
    else
        xdotool click "$3"
    fi
}

# The bottom strip: its top row holds the labels, its second the edit.
strip_top() { echo $((CH - 31)); }
click_clear() { click_at 160 $(($(strip_top) + 6)); }
show_hide_point() { echo "213 $(($(strip_top) + 1 + 6))"; }
click_show_hide() { click_at $(show_hide_point); }

visible_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
boxes() { xdotool search --onlyvisible --name "^$box_title\$" 2>/dev/null; }

# Replaces the edit's text, one key at a time as a user types it, once the
# click into it has reached the program. Where the click is not seen to
# arrive, the keys follow anyway: the tick probes show what the interval is.
type_interval() {
    local typing=()
    [[ -n $1 ]] && typing=(type --delay 20 -- "$1")
    local edit=(115 $(($(strip_top) + 17 + 6)))
    point_at "${edit[@]}"
    left_press xsession_click "$win" "${edit[@]}" ||
        echo "note: the program was not seen to take the click into the edit within 10 s (typing '$1';" \
            "the focus on $(xdotool getwindowfocus 2>/dev/null), the main window $win, $(boxes | wc -l) boxes)"
    xdotool key ctrl+a BackSpace "${typing[@]}"
}

set_interval_100() { type_interval 100; }

# Clears the grid, waits for the clear to show, then counts the rows that
# appear in about a second: at 100 ms about ten per second, at 1000 ms one.
# The clear is made while the interval is 10 s: at 100 ms a full grid is full
# again 2.6 s after it, and on a busy machine a dump of the window can take
# longer than that, so that no dump would see the rows fall. At 10 s they stay
# down for as long as the dumps need; the interval is then 100 ms again for
# the count.
probe_width=420 probe_height=520
probe_capacity=$(((probe_height - 32 - 18) / 18))
rows_seen=0 probes=0 probe_ms=0 rss_trail=
# A dump of the window is taken at once; reading its rows takes longer on a
# busy machine, so that the count's window of time lies between the dumps.
dump_window() { xwd -silent -id "$win" >"$out/$1.xwd" 2>/dev/null; }
rows_in() { python3 "$rows_py" "$out/$1.xwd" --left 48; }
rows_shown() {
    dump_window probe
    rows_in probe
}
probe_ticking() {
    # A size the window manager always gives: waited for as long as a busy
    # machine needs, since a click sent before it lands in the old layout.
    xsession_resize "$win" $probe_width $probe_height || fail "probe $probes: no ${probe_width}x$probe_height window"
    read_size
    xsession_wait_until 'xsession_strip_laid_out "$win"' 600 || fail "probe $probes: the strip not laid out"
    local before start=0 end t0 t1 clicked dumps=0
    type_interval 10000
    before=$(rows_shown)
    click_clear
    clicked=$(now_ms)
    # The rows shown fall only when the grid is cleared: to the one or two
    # that a tick at 10 s may have added since.
    cleared() { ((start <= 3 || (start < before && start <= probe_capacity / 2))); }
    seen_cleared() {
        start=$(rows_shown)
        dumps=$((dumps + 1))
        cleared
    }
    if ! xsession_wait_until seen_cleared 300; then
        fail "probe $probes: the grid did not clear ($start rows shown, $before before;" \
            "$dumps dumps in the $(($(now_ms) - clicked)) ms after the click)"
        set_interval_100
        return
    fi
    set_interval_100
    t0=$(now_ms)
    dump_window start
    sleep 1
    t1=$(now_ms)
    dump_window end
    start=$(rows_in start)
    end=$(rows_in end)
    local added=$((end - start)) ms=$((t1 - t0))
    probes=$((probes + 1))
    rows_seen=$((rows_seen + added))
    probe_ms=$((probe_ms + ms))
    rss_trail+=" $(rss_kb)"
    # Per second at least 3 rows, and no more than one per 100 ms (two rows
    # more for the time each dump takes).
    if ((added * 1000 < 3 * ms)); then
        fail "probe $probes: $added rows added in $ms ms (from $start to $end shown)"
    elif ((end < probe_capacity && added > ms / 100 + 2)); then
        fail "probe $probes: $added rows added in $ms ms, faster than one per 100 ms"
    fi
}

# What a program that does not end is doing: its windows, and where its
# threads are when a debugger is at hand.
describe_program() {
    local w
    for w in $(xdotool search --pid "$pid" 2>/dev/null); do
        echo "  window $w: $(xwininfo -id "$w" 2>/dev/null | awk -F'"' '/xwininfo:/{n=$2} /Map State/{m=$0} END{print "\"" n "\"", m}')"
    done
    command -v gdb >/dev/null || return 0
    timeout 60 gdb -p "$pid" -batch -ex "thread apply all bt 30" 2>/dev/null | grep -E '^(#|Thread)' | head -n 80
}

check_no_box() {
    local found
    found=$(boxes)
    [[ -z $found ]] && return 0
    # The about box and an error box share the title; the log tells them
    # apart: the about text is two paragraphs wide, and only the about box
    # belongs to the main window (WM_TRANSIENT_FOR).
    fail "an error box appeared after: $1 ($(for b in $found; do
        xdotool getwindowgeometry "$b" | awk '/Geometry:/{printf "%s", $2}'
        xprop -id "$b" WM_TRANSIENT_FOR | sed -n 's/.*window id # / transient for /p'
        echo -n "; "
    done)the main window $(printf 0x%x "$win"))"
    echo "  the actions before it, with the seconds they began at:$trail"
    for b in $found; do xdotool windowactivate --sync "$b" key Return 2>/dev/null; done
    xsession_wait_until '[[ -z $(boxes) ]]' 100
}

# One random window size: mostly usable ones, now and then a tiny one.
act_resize() {
    if ((RANDOM % 6 == 0)); then
        resize_to "$(rand 1 120)" "$(rand 1 80)"
        sleep 0.2
    fi
    resize_to "$(rand 260 1000)" "$(rand 90 800)"
    counted resize
}

act_menu() {
    click_show_hide
    if ! xsession_wait_until '[[ $(visible_windows) -ge 2 ]]' 300; then
        local size
        size=$(xdotool getwindowgeometry "$win" | awk '/Geometry:/{print $2}')
        fail "the show/hide menu did not open (clicked at $(show_hide_point | tr ' ' ,) of ${CW}x$CH, the window now $size;" \
            "$(xdotool getmouselocation --shell | tr '\n' ' ')the focus on $(xdotool getwindowfocus 2>/dev/null)," \
            "the main window $win, $(visible_windows) windows shown)"
        echo "  the actions before it, with the seconds they began at:$trail"
        return
    fi
    sleep 0.$(rand 1 4)
    if ((RANDOM % 2)); then
        xdotool key Escape
        counted "menu closed"
    else
        # Down to one of the three items, then choose it: its column is
        # hidden or shown again.
        local downs
        downs=$(rand 1 $interfaces)
        for _ in $(seq "$downs"); do xdotool key Down; done
        xdotool key Return
        counted "menu item chosen"
    fi
    xsession_wait_until '[[ $(visible_windows) -le 1 ]]' 300 || fail "the show/hide menu did not close"
}

act_clear() {
    click_clear
    counted clear
}

# A point on the grid; with a margin, one that no scroll bar covers.
grid_point() {
    local m=${1:-0}
    echo "$(rand 2 $((CW - 3 - m))) $(rand 2 $((CH - 34 - m)))"
}

# Any button: the left one mostly, the right and the middle one, the wheel.
act_click() {
    local buttons=(1 1 1 2 3 4 5)
    click_at $(grid_point) "${buttons[RANDOM % ${#buttons[@]}]}"
    counted "grid click"
}

# Keyboard focus moved through the controls, then the grid's keys.
act_keys() {
    local keys=(Up Down Prior Next Home End Left Right ctrl+Home ctrl+End)
    local i
    for ((i = RANDOM % 4; i > 0; i--)); do xdotool key Tab; done
    for ((i = $(rand 1 6); i > 0; i--)); do xdotool key "${keys[RANDOM % ${#keys[@]}]}"; done
    counted keys
}

# The right borders of the interface columns in the header row, where the
# header's white lines cross it (the time column's own is left alone).
header_borders() {
    xwd -silent -id "$win" >"$out/header.xwd" 2>/dev/null
    python3 -c '
import sys
sys.path.insert(0, sys.argv[1])
from xwd_rows import read_xwd
width, height, stride, pixels = read_xwd(sys.argv[2])
row = pixels[15 * stride:15 * stride + width * 4]
white = [x for x in range(2, width - 1) if row[4 * x:4 * x + 3] == b"\xff\xff\xff"]
print(" ".join(str(x) for x in white if x > 70))
' "$here/../lib" "$out/header.xwd"
}

# A column border dragged along the header row, to a narrower or wider
# place, now and then beyond the window's edges.
act_drag() {
    local borders
    read -r -a borders < <(header_borders)
    [[ ${#borders[@]} -eq 0 ]] && return
    local from=${borders[RANDOM % ${#borders[@]}]}
    local to=$(rand $((from - 120)) $((from + 300)))
    left_press xdotool mousemove --window "$win" "$from" 9 mousedown 1 \
        mousemove --window "$win" $(((from + to) / 2)) 9 \
        mousemove --window "$win" "$to" 9 mouseup 1
    counted "column drag"
}

act_about() {
    read -r x y < <(grid_point 20)
    point_at "$x" "$y"
    left_press xdotool click --repeat 2 --delay 60 1
    if ! xsession_wait_until '[[ -n $(boxes) ]]' 300; then
        fail "a double-click on the grid at $x,$y (client ${CW}x$CH) showed no about box"
        return
    fi
    local shown
    shown=$(boxes | wc -l)
    [[ $shown -eq 1 ]] || fail "$shown boxes beside the about box"
    sleep 0.$(rand 2 9) # rows are added behind the box
    xdotool key Return
    if ! xsession_wait_until '[[ -z $(boxes) ]]' 100; then
        for b in $(boxes); do xdotool windowactivate --sync "$b" key Return 2>/dev/null; done
        xsession_wait_until '[[ -z $(boxes) ]]' 300 || fail "the about box did not close on Return"
    fi
    counted "about box"
}

act_type() {
    local texts=("" "abc" "99" "10001" "500 " "  500" "\$1F4" "0x1f4" "-100" "250" "10000" "+300" "99999")
    local n i
    n=$(rand 1 3)
    for ((i = 0; i < n; i++)); do
        type_interval "${texts[RANDOM % ${#texts[@]}]}"
        sleep 0.$(rand 1 3)
    done
    set_interval_100
    counted typing
}

actions=(act_resize act_resize act_menu act_clear act_click act_click act_about act_type act_keys act_drag)
run_actions() {
    local until=$1 a
    while ((SECONDS < until)); do
        alive || return
        a=${actions[RANDOM % ${#actions[@]}]}
        [[ $a != act_resize && ($CW -lt 260 || $CH -lt 90) ]] && a=act_resize
        trail+=" $SECONDS:$a"
        ((${#trail} > 400)) && trail=${trail: -400} # (a longer offset than the text gives nothing)
        $a
        check_no_box "$a"
        sleep 0.$(rand 0 3)
    done
}

# A low window whose strip a header tip covers: rest on the header until the
# tip shows, then open the show/hide menu from the strip.
tip_then_menu() {
    resize_to 600 180
    xdotool mousemove --window "$win" 100 9
    xsession_wait_until '[[ $(visible_windows) -ge 2 ]]' 100 || fail "no header tip after resting on the header"
    act_menu
}

echo "seed $seed, $seconds s of actions, $interfaces interfaces"
xsession_focus "$win" || fail "the window did not take the focus"
read_size
set_interval_100
check_no_box "start-up"

# Warm-up: every kind of action at least once, at the largest size too, so
# that the toolkit's caches are filled before memory is measured.
SECONDS=0
tip_then_menu
resize_to 1000 800
act_menu
act_about
act_type
act_clear
warmup=$((seconds / 8 > 15 ? seconds / 8 : 15))
run_actions $warmup
probe_ticking
rss_start=$(rss_kb)
start_at=$SECONDS

next_probe=$((SECONDS + 20))
while ((SECONDS < seconds)) && alive; do
    run_actions $((next_probe < seconds ? next_probe : seconds))
    alive || break
    probe_ticking
    check_no_box "a tick probe"
    next_probe=$((SECONDS + 20))
done
rss_end=$(rss_kb)
measured=$((SECONDS - start_at))

if ! alive; then
    fail "the program ended during the run"
    wait "$pid"
    echo "exit code $?"
    cat "$out/log"
    pid=
    exit 1
fi

# Both measures are taken right after a tick probe, at the same window size.
# Between them the table may have gained one row per 100 ms at most; a row
# holds its time word and an in and an out count per interface (4 + 8 per
# interface bytes), and the bound allows 8 per interface + 16. Beside them,
# 4 MiB for what the toolkit keeps and frees as it goes (glyph and pixmap
# caches, the heap left in pieces by menus and boxes); runs here move by less
# than 1 MiB around the first measure.
max_rows=$((measured * 10 + 10))
bound_kb=$(((max_rows * (8 * interfaces + 16) + 1023) / 1024 + 4096))
grown_kb=$((rss_end - rss_start))
echo "duration ${SECONDS} s (memory measured over ${measured} s), ${probes} tick probes, ${rows_seen} rows seen in ${probe_ms} ms of them"
for k in "${!done_count[@]}"; do echo "  $k: ${done_count[$k]}"; done | sort
echo "RSS at each probe (kB):$rss_trail"
echo "RSS start ${rss_start} kB, end ${rss_end} kB, grown ${grown_kb} kB (bound ${bound_kb} kB for up to ${max_rows} rows)"
# AddressSanitizer keeps freed memory in quarantine, so a sanitized build's
# resident size says nothing about the program's own growth.
if ldd "$program" 2>/dev/null | grep -q libasan; then
    echo "memory bound not checked: the program is built with AddressSanitizer"
else
    [[ $grown_kb -le $bound_kb ]] || fail "resident memory grew by ${grown_kb} kB, more than ${bound_kb} kB"
fi

check_no_box "the last tick probe"
wmctrl -i -c "$win"
for _ in $(seq 150); do alive || break; sleep 0.1; done
if alive; then
    fail "still running 15 s after its window was closed"
    describe_program
else
    wait "$pid"
    code=$?
    pid=
    [[ $code -eq 0 ]] || fail "exit code $code after closing"
fi
# Qt warns on its error output of faults it met (painting, geometry, X errors).
if [[ -s $out/log ]]; then
    fail "the program printed:"
    sed 's/^/  | /' "$out/log" | head -n 40
fi
total=0
for k in "${!done_count[@]}"; do total=$((total + done_count[$k])); done
[[ $failures -eq 0 ]] && echo "ok: $total actions"
exit $((failures > 0))
