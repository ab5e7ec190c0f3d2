# What the tests that run the program beside an assistive tool share: their
# skips, a network namespace and a display of their own, and a session bus
# with the accessibility bus turned on. Source it.

source "$(dirname "${BASH_SOURCE[0]}")/netns.sh"

a11y_skip() {
    echo "SKIP: $*"
    exit 77
}

# a11y_enter PYTHON [--own-pids] ARGS...: called with a test script's own
# arguments (PROGRAM PROBE): checks the session bus, the AT-SPI bus launcher,
# pyatspi and the namespace, then runs the script again inside a namespace of
# its own, so that Xvfb's sockets and both buses', abstract ones too, are all
# in one place; with --own-pids also in a process view of its own. Returns
# only there (the arguments are then --inside PROGRAM PROBE).
a11y_enter() {
    local python=$1 own=()
    shift
    [[ ${1:-} == --own-pids ]] && { own=(--own-pids); shift; }
    [[ ${1:-} == --inside ]] && return 0
    command -v dbus-run-session >/dev/null || a11y_skip "dbus-run-session is missing (package dbus-daemon)"
    [[ -x /usr/libexec/at-spi-bus-launcher ]] || a11y_skip "the AT-SPI bus launcher is missing (package at-spi2-core)"
    "$python" -c 'import pyatspi' 2>/dev/null || a11y_skip "pyatspi is missing (package python3-pyatspi)"
    netns_check
    netns_rerun "${own[@]}" "$(realpath "$1")" "$(realpath "$2")"
}

# a11y_desktop: Xvfb with a window manager, and a work folder in A11Y_WORK.
# On exit the process in A11Y_SENDER (if any) is ended, the display stopped
# and the folder removed.
a11y_desktop() {
    source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
    xsession_start 1024x768
    A11Y_WORK=$(mktemp -d)
    trap a11y_cleanup EXIT
}

a11y_cleanup() {
    [[ -n ${A11Y_SENDER:-} ]] && kill "$A11Y_SENDER" 2>/dev/null
    xsession_stop
    rm -rf "$A11Y_WORK"
}

# a11y_run COMMAND...: runs COMMAND on a session bus of its own, from which
# the accessibility bus and the registry start on demand, as on a desktop, and
# turns accessibility on as a desktop does for a screen reader; exits with
# COMMAND's status, or skips where a bus does not start.
a11y_run() {
    local code=0
    dbus-run-session -- bash -c '
        dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress \
            >/dev/null 2>&1 || { echo "SKIP: the accessibility bus does not start"; exit 77; }
        dbus-send --session --dest=org.a11y.Bus --type=method_call /org/a11y/bus \
            org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true
        "$@"
    ' bash "$@" || code=$?
    [[ $code -eq 127 ]] && a11y_skip "the session bus does not start"
    exit "$code"
}
