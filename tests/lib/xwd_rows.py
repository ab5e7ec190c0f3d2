"""Counts the grid's data-row lines in an XWD window dump: rows of pixels in
which most of the grid's width is pure red (255, 0, 0).

With --left N it counts rows of pixels whose N pixels right of the panel's
border are all pure red instead: the time column's bottom lines, which stay
when every interface column is hidden."""
import struct
import sys


def read_xwd(path):
    """Width, height, bytes per line and pixels of the dump in path ("-" for
    standard input)."""
    data = sys.stdin.buffer.read() if path == "-" else open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    bits_per_pixel, bytes_per_line = header[11], header[12]
    ncolors = header[19]
    if bits_per_pixel != 32:
        raise SystemExit("expects a 32-bit visual")
    pixels = data[header_size + ncolors * 12:]
    return width, height, bytes_per_line, pixels


def count_wide_lines(width, height, stride, pixels):
    lines = 0
    for y in range(height):
        row = pixels[y * stride:y * stride + width * 4]
        red = sum(1 for x in range(0, width * 4, 4) if row[x] == 0 and row[x + 1] == 0 and row[x + 2] == 255)
        if red > width // 2:
            lines += 1
    return lines


def count_left_lines(width, height, stride, pixels, run):
    first, last = 4, 4 * min(width, 1 + run)  # the border's column skipped
    n = last // 4 - 1
    if n < run:
        return 0
    lines = 0
    for y in range(height):
        row = pixels[y * stride + first:y * stride + last]
        if row[0::4] == b"\0" * n and row[1::4] == b"\0" * n and row[2::4] == b"\xff" * n:
            lines += 1
    return lines


def main(args):
    image = read_xwd(args[0])
    if len(args) == 3 and args[1] == "--left":
        print(count_left_lines(*image, int(args[2])))
    else:
        print(count_wide_lines(*image))


if __name__ == "__main__":
    main(sys.argv[1:])
