"""Sends COUNT datagrams to itself over loopback every PERIOD seconds, for ever.

Each datagram is one packet out and one in on lo; the receiver drains them so
that nothing is dropped and no ICMP error joins the count.
"""
import socket
import sys
import time

count, period = int(sys.argv[1]), float(sys.argv[2])
rx = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
rx.bind(("127.0.0.1", 0))
rx.setblocking(False)
tx = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
target = rx.getsockname()
due = time.monotonic()
while True:
    for _ in range(count):
        tx.sendto(b"x", target)
    try:
        while True:
            rx.recv(16)
    except BlockingIOError:
        pass
    due += period
    time.sleep(max(0.0, due - time.monotonic()))
