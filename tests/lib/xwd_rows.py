"""Counts the grid's data-row lines in an XWD window dump: rows of pixels in
which most of the grid's width is pure red (255, 0, 0)."""
import struct
import sys


def read_xwd(path):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    bits_per_pixel, bytes_per_line = header[11], header[12]
    ncolors = header[19]
    if bits_per_pixel != 32:
        raise SystemExit("expects a 32-bit visual")
    pixels = data[header_size + ncolors * 12:]
    return width, height, bytes_per_line, pixels


def main():
    width, height, stride, pixels = read_xwd(sys.argv[1])
    lines = 0
    for y in range(height):
        row = pixels[y * stride:y * stride + width * 4]
        red = sum(1 for x in range(0, width * 4, 4) if row[x] == 0 and row[x + 1] == 0 and row[x + 2] == 255)
        if red > width // 2:
            lines += 1
    print(lines)


main()
