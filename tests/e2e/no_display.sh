#!/usr/bin/env bash
# The built program where no display can be had: with none set, with one set
# where no X server listens, and with a Wayland one that is not there. Each time one line on standard error that
# says so, nothing else, and status 1 (not Qt's abort, 134).
set -uo pipefail
program=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail=0

# expect NAME PATTERN ENV-ARGS...: runs the program under `env ENV-ARGS...`.
expect() {
    local name=$1 pattern=$2 status lines
    shift 2
    env "$@" "$program" </dev/null >"$out/stdout" 2>"$out/stderr"
    status=$?
    lines=$(wc -l <"$out/stderr")
    if [[ $status -eq 1 && ! -s $out/stdout && $lines -eq 1 ]] && grep -qF "$pattern" "$out/stderr"; then
        echo "ok: $name: $(cat "$out/stderr")"
    else
        echo "FAIL: $name: status $status (want 1), $lines lines on stderr (want 1 with '$pattern'):"
        sed 's/^/    | /' "$out/stdout" "$out/stderr"
        fail=1
    fi
}

expect "no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM" "zelvo: no display found" \
    -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM

if [[ -e /tmp/.X11-unix/X9999 ]]; then
    echo "skipped: DISPLAY=:9999, since something listens there on this machine"
else
    expect "DISPLAY=:9999 with nothing there" "zelvo: cannot open the display (DISPLAY=:9999)" \
        -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:9999
fi
# The Wayland client library writes its own complaint to descriptor 2; that is held back too.
expect "WAYLAND_DISPLAY set, no compositor, no XDG_RUNTIME_DIR" \
    "zelvo: cannot open the display (WAYLAND_DISPLAY=zelvo-nothing-here, QT_QPA_PLATFORM=wayland)" \
    -u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=zelvo-nothing-here QT_QPA_PLATFORM=wayland
exit $fail
