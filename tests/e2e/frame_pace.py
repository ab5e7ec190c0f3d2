"""frame_pace.py FROM TO COUNT PERIOD: sends COUNT Ethernet frames out of link
FROM to link TO's address every PERIOD seconds, for ever.

The frames carry an EtherType that no protocol of the kernel takes up, so each
one counts once out of FROM and once into TO and nothing answers it.
"""
import fcntl
import socket
import struct
import sys
import time

source, target, count, period = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])


def address(link):
    # Asked of the kernel: /sys shows the links of the namespace it was mounted in.
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack("256s", link.encode())
        return fcntl.ioctl(s.fileno(), 0x8927, request)[18:24]  # SIOCGIFHWADDR


frame = address(target) + address(source) + struct.pack("!H", 0x88B5) + bytes(46)
out = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
out.bind((source, 0))
due = time.monotonic()
while True:
    for _ in range(count):
        out.send(frame)
    due += period
    time.sleep(max(0.0, due - time.monotonic()))
