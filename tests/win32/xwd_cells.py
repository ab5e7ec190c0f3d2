"""Prints the grid's cells in an XWD window dump as one line per data row:
a short digest of each cell's pixels, left to right. Cells are the areas
between the grid's pure red lines (rows of pixels and columns of pixels that
are red over most of the grid), so two cells that show the same text in
columns of the same width have the same digest."""
import hashlib
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from xwd_rows import read_xwd  # noqa: E402


def is_red(pixels, offset):
    return pixels[offset] == 0 and pixels[offset + 1] == 0 and pixels[offset + 2] == 255


def red_rows(width, height, stride, pixels):
    return [y for y in range(height)
            if sum(is_red(pixels, y * stride + 4 * x) for x in range(width)) > width // 2]


def red_columns(width, stride, pixels, top, bottom):
    span = bottom - top
    return [x for x in range(width)
            if sum(is_red(pixels, y * stride + 4 * x) for y in range(top, bottom)) > span * 9 // 10]


def runs(lines):
    """The first line of each run of adjacent lines."""
    return [v for i, v in enumerate(lines) if i == 0 or lines[i - 1] != v - 1]


def main(path):
    width, height, stride, pixels = read_xwd(path)
    rows = runs(red_rows(width, height, stride, pixels))
    if len(rows) < 2:
        return
    columns = runs(red_columns(width, stride, pixels, rows[0], rows[-1]))
    for top, bottom in zip(rows, rows[1:]):
        digests = []
        for left, right in zip(columns, columns[1:]):
            cell = b"".join(pixels[y * stride + 4 * (left + 1):y * stride + 4 * right]
                            for y in range(top + 1, bottom))
            digests.append(hashlib.sha1(cell).hexdigest()[:8])
        print(" ".join(digests))


if __name__ == "__main__":
    main(sys.argv[1])
