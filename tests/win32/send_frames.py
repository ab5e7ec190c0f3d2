#!/usr/bin/env python3
"""send_frames.py FROM TO COUNT [FROM TO COUNT ...]

Sends COUNT unicast Ethernet frames of 60 bytes from link FROM to the MAC of
link TO, of an EtherType no protocol of the kernel takes up, for each triple
in turn with no pause between them; prints how many went out."""
import fcntl
import socket
import struct
import sys

SIOCGIFHWADDR = 0x8927
ETHERTYPE = 0x88B5  # local experimental


def mac(name):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        return fcntl.ioctl(s.fileno(), SIOCGIFHWADDR, struct.pack('256s', name.encode()))[18:24]


def main():
    sent = 0
    for i in range(1, len(sys.argv) - 2, 3):
        source, target, count = sys.argv[i], sys.argv[i + 1], int(sys.argv[i + 2])
        frame = mac(target) + mac(source) + struct.pack('!H', ETHERTYPE) + bytes(46)
        with socket.socket(socket.AF_PACKET, socket.SOCK_RAW) as s:
            s.bind((source, 0))
            sent += sum(1 for _ in range(count) if s.send(frame) == len(frame))
    print(sent)


if __name__ == '__main__':
    main()
