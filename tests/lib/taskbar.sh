# tint2's taskbar on the display of an xsession (xsession.sh), laid out by
# tint2rc: a panel along the bottom whose task buttons show only their
# window's name. Source it, then call taskbar_start; taskbar_stop ends it.

# Starts tint2 and waits up to 10 s for its panel. Sets TASKBAR_PANEL (the
# panel's window), TASKBAR_X, TASKBAR_Y and TASKBAR_HEIGHT (its place).
taskbar_start() {
    local dir
    dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    TASKBAR_DUMP=$(mktemp)
    tint2 -c "$dir/tint2rc" >/dev/null 2>&1 &
    TASKBAR_PID=$!
    TASKBAR_PANEL=
    for _ in $(seq 100); do
        TASKBAR_PANEL=$(xdotool search --classname '^tint2$' 2>/dev/null | head -n1)
        [[ -n $TASKBAR_PANEL ]] && break
        sleep 0.1
    done
    [[ -n $TASKBAR_PANEL ]] || return 1
    read -r TASKBAR_X TASKBAR_Y TASKBAR_HEIGHT < <(xwininfo -id "$TASKBAR_PANEL" |
        awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Height:/{h=$2} END{print x, y, h}')
}

taskbar_stop() {
    [[ -n ${TASKBAR_PID:-} ]] && kill "$TASKBAR_PID" 2>/dev/null
    [[ -n ${TASKBAR_DUMP:-} ]] && rm -f "$TASKBAR_DUMP"
    TASKBAR_PID=
    return 0
}

# True when the taskbar shows a button now; sets TASKBAR_DIGEST, the same
# for two looks of the taskbar that agree pixel for pixel.
taskbar_shows_button() {
    local pixels
    xwd -silent -id "$TASKBAR_PANEL" >"$TASKBAR_DUMP" || return 1
    read -r pixels TASKBAR_DIGEST < <(python3 "$(dirname "${BASH_SOURCE[0]}")/xwd_taskbar.py" "$TASKBAR_DUMP")
    [[ $pixels -gt 0 ]]
}

# Waits up to $1 seconds for a button; true when one shows.
taskbar_wait_button() {
    for _ in $(seq $((${1:-10} * 10))); do
        taskbar_shows_button && return 0
        sleep 0.1
    done
    return 1
}

# Waits until a button shows and two looks 0.3 s apart agree, for up to 15 s;
# TASKBAR_DIGEST is then the settled look.
taskbar_settled() {
    local before=
    for _ in $(seq 50); do
        if taskbar_shows_button && [[ $TASKBAR_DIGEST == "$before" ]]; then return 0; fi
        before=${TASKBAR_DIGEST:-}
        sleep 0.3
    done
    return 1
}

# Clicks the taskbar's first button.
taskbar_click_first() {
    xdotool mousemove $((TASKBAR_X + 40)) $((TASKBAR_Y + TASKBAR_HEIGHT / 2)) click 1
}
