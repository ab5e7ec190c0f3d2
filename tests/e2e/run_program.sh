#!/usr/bin/env bash
# The real program under Xvfb and a window manager: its caption, its place,
# rows being added, and a clean exit when its window is closed.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/xsession.sh"
xsession_start 1280x1024
out=$(mktemp -d)
trap 'kill $pid 2>/dev/null || true; xsession_stop; rm -rf "$out"' EXIT

"$program" >"$out/log" 2>&1 &
pid=$!
win=$(xsession_wait_window "Zelvo - UDP packet statistics" 30) || { echo "FAIL: no window"; cat "$out/log"; exit 1; }
rows_now() { xwd -silent -id "$win" | python3 "$here/../lib/xwd_rows.py" -; }
# A row a second: two rows take two seconds or so, longer on a busy machine.
xsession_wait_until '[[ $(rows_now) -ge 2 ]]' 300

fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi; }

name=$(xprop -id "$win" _NET_WM_NAME | sed 's/^[^"]*"\(.*\)"$/\1/')
check "caption is exactly ' Zelvo - UDP packet statistics - 1.0' (got '$name')" \
    '[[ $name == " Zelvo - UDP packet statistics - 1.0" ]]'

icons=$(xprop -id "$win" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
check "window icon in _NET_WM_ICON (got: $icons)" '[[ $icons == *"Icon (64 x 64)"* ]]'

# The frame's top-left corner at 4, 142 and the client area 256 x 150.
read -r fx fy < <(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
read -r cw ch < <(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
# The window manager frames the window a little after it is mapped.
extents=
for _ in $(seq 50); do
    extents=$(xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
    [[ -n $extents ]] && break
    sleep 0.1
done
read -r left _ top _ <<<"${extents:-0 0 0 0}"
check "frame at 4,142 (client at $fx,$fy, frame extents left $left top $top)" \
    '[[ $((fx - left)) -eq 4 && $((fy - top)) -eq 142 ]]'
check "client area 256x150 (got ${cw}x$ch)" '[[ $cw -eq 256 && $ch -eq 150 ]]'

# Rows were added: their red separator lines show in the grid.
rows=$(rows_now)
check "rows added (red row lines seen: $rows)" '[[ $rows -ge 2 ]]'

xsession_close_window "$win" "$pid" 10 || fail=1
exit $fail
