"""xwd_region.py DUMP X Y W H [RRGGBB...]: a short digest of the pixels of
the rectangle at X, Y of W x H pixels in an XWD window dump (DUMP "-" for
standard input), so that a script can wait for a control's look to change or
to settle; with colours, how many of its pixels have one of them instead;
with "yellow", how many are yellow or green text (green above half, little
blue), smoothed or not, as the strip's captions are and white text is not."""
import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_rows import read_xwd  # noqa: E402


def main(path, x, y, w, h, colours):
    width, height, stride, pixels = read_xwd(path)
    if x < 0 or y < 0 or w <= 0 or h <= 0 or x + w > width or y + h > height:
        raise SystemExit(f"the rectangle {x},{y} {w}x{h} is not inside the {width}x{height} dump")
    rows = [pixels[row * stride + 4 * x:row * stride + 4 * (x + w)] for row in range(y, y + h)]
    if not colours:
        print(hashlib.sha1(b"".join(rows)).hexdigest()[:12])
        return
    if colours == ["yellow"]:
        print(sum(1 for row in rows for i in range(0, len(row), 4) if row[i + 1] >= 128 and row[i] < 64))
        return
    wanted = {bytes.fromhex(c)[::-1] for c in colours}  # dumps hold blue, green, red, pad
    print(sum(1 for row in rows for i in range(0, len(row), 4) if row[i:i + 3] in wanted))


if __name__ == "__main__":
    main(sys.argv[1], *(int(v) for v in sys.argv[2:6]), sys.argv[6:])
