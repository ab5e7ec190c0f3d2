"""Per-tick counts of a running program, for bench/pertick/run.

  pertick.py sample PID XPID
      one line: CLOCK_MONOTONIC seconds, then the voluntary and involuntary
      context switches of PID's process tree (every thread), its on-CPU
      seconds and those of the X server XPID.
  pertick.py between FILE TICKS
      the per-tick differences of the two "sample" lines in FILE, as
      "NAME: VALUE" lines.
  pertick.py xtrace LOG T0 T1 TICKS WIDTH HEIGHT
      from an xtrace log written with --monotonic-timestamps, what the client
      sent and received between T0 and T1, per tick: requests and their bytes,
      replies and events, and the pixels the server is asked to move, split
      into copies within the server (CopyArea) and images handed to it
      (PutImage and MIT-SHM PutImage). A copy of at least half the WIDTH x
      HEIGHT viewport counts as a full-viewport copy.
"""
import collections
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import cputime  # noqa: E402


def switches(pid, tree):
    vol = invol = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        vol += int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches:"):
                        invol += int(line.split()[1])
    except OSError:
        return 0, 0
    for child in tree.get(pid, []):
        v, i = switches(child, tree)
        vol, invol = vol + v, invol + i
    return vol, invol


def sample(pid, xpid):
    tree = cputime.children_of()
    vol, invol = switches(pid, tree)
    now = time.clock_gettime(time.CLOCK_MONOTONIC)
    print(f"{now:.6f} {vol} {invol} {cputime.tree_seconds(pid, tree):.6f} "
          f"{cputime.tree_seconds(xpid, tree):.6f}")


def between(path, ticks):
    first, last = (list(map(float, line.split())) for line in open(path).read().splitlines()[:2])
    d = [b - a for a, b in zip(first, last)]
    print(f"voluntary switches per tick: {d[1] / ticks:.2f}")
    print(f"involuntary switches per tick: {d[2] / ticks:.2f}")
    print(f"program cpu us per tick: {1e6 * d[3] / ticks:.0f}")
    print(f"X server cpu us per tick: {1e6 * d[4] / ticks:.0f}")


LINE = re.compile(r"^(\d+\.\d+) \d+:([<>]):[0-9a-f]*:\s*(\d*):? ?(.*)$")
FIELD = re.compile(r"([a-z-]+)=(-?\d+)")


def xtrace(path, t0, t1, ticks, width, height):
    sent = sent_bytes = received = received_bytes = 0
    kinds = collections.Counter()
    copied = put = full_copies = 0
    viewport = width * height
    with open(path, errors="replace") as f:
        for line in f:
            m = LINE.match(line)
            if not m or not t0 <= float(m.group(1)) < t1:
                continue
            direction, length, text = m.group(2), m.group(3), m.group(4)
            size = int(length) if length else 32  # events carry no length
            if direction == ">":
                received += 1
                received_bytes += size
                continue
            sent += 1
            sent_bytes += size
            name = text.split(":", 1)[1].split()[0] if ":" in text else text.split()[0]
            kinds[name] += 1
            fields = dict(FIELD.findall(text))
            if name == "CopyArea":
                area = int(fields.get("width", 0)) * int(fields.get("height", 0))
                copied += area
                full_copies += area * 2 >= viewport
            elif name == "PutImage":
                w = fields.get("src-width", fields.get("width", 0))
                h = fields.get("src-height", fields.get("height", 0))
                put += int(w) * int(h)
    print(f"X requests per tick: {sent / ticks:.2f}")
    print(f"X request bytes per tick: {sent_bytes / ticks:.0f}")
    print(f"X replies and events per tick: {received / ticks:.2f}")
    print(f"X reply and event bytes per tick: {received_bytes / ticks:.0f}")
    print(f"X server pixels copied per tick: {copied / ticks:.0f}")
    print(f"X server full-viewport copies per tick: {full_copies / ticks:.2f}")
    print(f"X pixels put per tick: {put / ticks:.0f}")
    print("X requests per tick by kind: "
          + ", ".join(f"{k} {v / ticks:.2f}" for k, v in sorted(kinds.items(), key=lambda kv: -kv[1])))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "sample":
        sample(int(sys.argv[2]), int(sys.argv[3]))
    elif command == "between":
        between(sys.argv[2], float(sys.argv[3]))
    elif command == "xtrace":
        xtrace(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]),
               int(sys.argv[6]), int(sys.argv[7]))
    else:
        raise SystemExit(__doc__)
