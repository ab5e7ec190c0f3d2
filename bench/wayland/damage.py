"""What a Wayland client's protocol log (WAYLAND_DEBUG=client) shows it handed
the compositor so far: commits, and the pixels it marked damaged
(wl_surface.damage and damage_buffer, each rectangle's area; a client does not
send overlapping rectangles for one commit, so their sum is the area).

  damage.py LOG
      one line: commits, damaged pixels (whole lines of LOG only)
"""
import re
import sys

DAMAGE = re.compile(r"-> wl_surface@\d+\.damage(?:_buffer)?\((-?\d+), (-?\d+), (\d+), (\d+)\)")
COMMIT = re.compile(r"-> wl_surface@\d+\.commit\(\)")

commits = pixels = 0
with open(sys.argv[1], errors="replace") as log:
    for line in log:
        if not line.endswith("\n"):
            break
        if COMMIT.search(line):
            commits += 1
        elif m := DAMAGE.search(line):
            pixels += int(m.group(3)) * int(m.group(4))
print(commits, pixels)
