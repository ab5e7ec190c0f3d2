"""Reads an XWD dump of the taskbar that tint2rc lays out: prints how many
pixels have the task buttons' colour (0 while it shows no button) and a
digest of every pixel, which is the same for two dumps that look alike."""
import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_rows import read_xwd  # noqa: E402

BUTTON = (0x20, 0x40, 0xC0)  # background 2 of tint2rc


def main(path):
    width, height, stride, pixels = read_xwd(path)
    rows = [pixels[y * stride:y * stride + width * 4] for y in range(height)]
    blue, green, red = BUTTON[2], BUTTON[1], BUTTON[0]
    button = sum(1 for row in rows for x in range(0, width * 4, 4)
                 if row[x] == blue and row[x + 1] == green and row[x + 2] == red)
    print(button, hashlib.md5(b"".join(rows)).hexdigest())


main(sys.argv[1])
