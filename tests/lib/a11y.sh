# What the tests that run the program beside an assistive tool share: the
# skip, the tools they need, and the session bus's failure. Source it.

a11y_skip() {
    echo "SKIP: $*"
    exit 77
}

# a11y_require PYTHON: skips unless the session bus, the AT-SPI bus launcher
# and pyatspi for PYTHON are installed.
a11y_require() {
    command -v dbus-run-session >/dev/null || a11y_skip "dbus-run-session is missing (package dbus-daemon)"
    [[ -x /usr/libexec/at-spi-bus-launcher ]] || a11y_skip "the AT-SPI bus launcher is missing (package at-spi2-core)"
    "$1" -c 'import pyatspi' 2>/dev/null || a11y_skip "pyatspi is missing (package python3-pyatspi)"
}

# a11y_exit CODE: exits with the status of dbus-run-session's command; 127
# says that the session bus did not start, a skip.
a11y_exit() {
    [[ $1 -eq 127 ]] && a11y_skip "the session bus does not start"
    exit "$1"
}
