#!/usr/bin/env bash
# Runs the Windows program $1 under wine64 on an Xvfb display of its own. The
# prefix's Wine session is stopped first and a new one starts with the display,
# since Wine's desktop process takes the display its session starts with.
# Exit 77 (a skip) when no display can be made.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
session=$here/../../scripts/wine-session
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
source "$here/../lib/xsession.sh"
"$session" stop
xsession_start 1280x1024 || { echo "SKIP: no X display"; exit 77; }
trap '"$session" stop; xsession_stop; "$session" start' EXIT
ZELVO_WINE_DISPLAY=1 "$here/../../scripts/wine-exec" --retry-failed-start "$@"
