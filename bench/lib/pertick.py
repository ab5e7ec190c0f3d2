"""Per-tick counts of a running program, for bench/pertick/run.

  pertick.py sample PID XPID [TICKER]
      one line: CLOCK_MONOTONIC seconds, then the voluntary and involuntary
      context switches of PID's process tree (every thread), its on-CPU
      seconds and those of the X server XPID; with TICKER, last, the write
      calls so far of the process of that name in PID's tree (a program that
      writes one line a tick, such as ifstat under a terminal, counts its
      ticks so).
  pertick.py reads PID
      one line: the read calls so far (read, pread and the like: the syscr of
      /proc/PID/io) of PID's process tree.
  pertick.py between FILE TICKS
      the per-tick differences of the two "sample" lines in FILE, as
      "NAME: VALUE" lines.
  pertick.py xtrace LOG T0 T1 TICKS WIDTH HEIGHT
      from an xtrace log written with --monotonic-timestamps, what the client
      sent and received between T0 and T1, per tick: requests and their bytes,
      replies and events, and the pixels the server is asked to move, split
      into copies within the server (CopyArea) and images handed to it
      (PutImage and MIT-SHM PutImage), each cut to its GC's clip rectangles.
      A copy of at least half the WIDTH x HEIGHT window counts as a
      full-viewport copy.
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


def writes_of(name, pid, tree):
    """Write calls of the first process called name in pid's tree, or 0."""
    try:
        with open(f"/proc/{pid}/comm") as f:
            if f.read().strip() == name:
                with open(f"/proc/{pid}/io") as io:
                    return next(int(line.split()[1]) for line in io if line.startswith("syscw:"))
    except (OSError, StopIteration):
        return 0
    return next((w for w in (writes_of(name, c, tree) for c in tree.get(pid, [])) if w), 0)


def reads_of(pid, tree):
    try:
        with open(f"/proc/{pid}/io") as io:
            n = next(int(line.split()[1]) for line in io if line.startswith("syscr:"))
    except (OSError, StopIteration):
        return 0
    return n + sum(reads_of(child, tree) for child in tree.get(pid, []))


def sample(pid, xpid, ticker=None):
    tree = cputime.children_of()
    vol, invol = switches(pid, tree)
    now = time.clock_gettime(time.CLOCK_MONOTONIC)
    line = (f"{now:.6f} {vol} {invol} {cputime.tree_seconds(pid, tree):.6f} "
            f"{cputime.tree_seconds(xpid, tree):.6f}")
    if ticker:
        line += f" {writes_of(ticker, pid, tree)}"
    print(line)


def between(path, ticks):
    first, last = (list(map(float, line.split())) for line in open(path).read().splitlines()[:2])
    d = [b - a for a, b in zip(first, last)]
    print(f"ticks per second: {ticks / d[0]:.2f}")
    print(f"voluntary switches per tick: {d[1] / ticks:.2f}")
    print(f"involuntary switches per tick: {d[2] / ticks:.2f}")
    print(f"program cpu us per tick: {1e6 * d[3] / ticks:.0f}")
    print(f"X server cpu us per tick: {1e6 * d[4] / ticks:.0f}")


LINE = re.compile(r"^(\d+\.\d+) \d+:([<>]):[0-9a-f]*:\s*(\d*):? ?(.*)$")
FIELD = re.compile(r"([a-z-]+)=(-?\d+)")
GC = re.compile(r"\b(?:gc|cid)=(0x[0-9a-f]+)")
CLIP_RECT = re.compile(r"x=(-?\d+) y=(-?\d+) w=(\d+) h=(\d+)")


def overlap(a, b):
    """Area shared by two rectangles (x, y, w, h)."""
    w = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
    h = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
    return max(0, w) * max(0, h)


def drawn_area(rect, clip):
    """Pixels of rect that a GC with clip rectangles (None: no clip) lets through."""
    if clip is None:
        return rect[2] * rect[3]
    return sum(overlap(rect, c) for c in clip)  # banded clip rectangles do not overlap


def xtrace(path, t0, t1, ticks, width, height):
    sent = sent_bytes = received = received_bytes = replies = 0
    kinds = collections.Counter()
    copied = put = full_copies = 0
    viewport = width * height
    clips = {}  # gc -> clip rectangles in destination pixels, or None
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
                replies += text.startswith("Reply to ")
                continue
            sent += 1
            sent_bytes += size
            name = text.split(":", 1)[1].split()[0] if ":" in text else text.split()[0]
            kinds[name] += 1
            fields = dict(FIELD.findall(text))
            gc = GC.search(text)
            gc = gc.group(1) if gc else None
            if name == "CreateGC" or (name == "ChangeGC" and "clip-mask=None" in text):
                clips[gc] = None
            elif name == "SetClipRectangles":
                ox, oy = int(fields.get("clip-x-origin", 0)), int(fields.get("clip-y-origin", 0))
                clips[gc] = [(int(x) + ox, int(y) + oy, int(w), int(h))
                             for x, y, w, h in CLIP_RECT.findall(text)]
            elif name == "CopyArea":
                area = drawn_area((int(fields.get("dst-x", 0)), int(fields.get("dst-y", 0)),
                                   int(fields.get("width", 0)), int(fields.get("height", 0))),
                                  clips.get(gc))
                copied += area
                full_copies += area * 2 >= viewport
            elif name == "PutImage":
                x = fields.get("dst-x", 0)
                y = fields.get("dst-y", 0)
                w = fields.get("src-width", fields.get("width", 0))
                h = fields.get("src-height", fields.get("height", 0))
                put += drawn_area((int(x), int(y), int(w), int(h)), clips.get(gc))
    print(f"X requests per tick: {sent / ticks:.2f}")
    print(f"X request bytes per tick: {sent_bytes / ticks:.0f}")
    print(f"X replies and events per tick: {received / ticks:.2f}")
    print(f"X reply and event bytes per tick: {received_bytes / ticks:.0f}")
    print(f"X round trips per tick: {replies / ticks:.2f}")
    print(f"X server pixels copied per tick: {copied / ticks:.0f}")
    print(f"X server full-viewport copies per tick: {full_copies / ticks:.2f}")
    print(f"X pixels put per tick: {put / ticks:.0f}")
    print("X requests per tick by kind: "
          + ", ".join(f"{k} {v / ticks:.2f}" for k, v in sorted(kinds.items(), key=lambda kv: -kv[1])))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "sample":
        sample(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] if len(sys.argv) > 4 else None)
    elif command == "reads":
        print(reads_of(int(sys.argv[2]), cputime.children_of()))
    elif command == "between":
        between(sys.argv[2], float(sys.argv[3]))
    elif command == "xtrace":
        xtrace(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]),
               int(sys.argv[6]), int(sys.argv[7]))
    else:
        raise SystemExit(__doc__)
