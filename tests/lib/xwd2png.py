"""Turns a 32-bit XWD dump (as xwd writes it) into a PNG file."""
import struct
import sys
import zlib


def main(src, dst):
    data = open(src, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header_size, width, height, bpp, stride, ncolors = h[0], h[4], h[5], h[11], h[12], h[19]
    # A root window's dump may come in packed 3-byte pixels.
    if bpp not in (24, 32):
        raise SystemExit("expects a 24- or 32-bit visual")
    step = bpp // 8
    pixels = data[header_size + ncolors * 12:]
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        row = pixels[y * stride:y * stride + width * step]
        for x in range(0, width * step, step):
            raw += bytes((row[x + 2], row[x + 1], row[x]))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    open(dst, "wb").write(png)


main(sys.argv[1], sys.argv[2])
