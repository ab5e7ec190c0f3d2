"""Prints the on-CPU seconds of each given process and its children: the run
time of every thread of the process and of its live descendants (from
/proc/PID/task/TID/schedstat, in nanoseconds), plus what its children that
already ended used (cutime + cstime from /proc/PID/stat). One figure a line,
in the order given; 0 for a process that is gone."""
import os
import sys

TICK = os.sysconf("SC_CLK_TCK")


def stat_fields(pid):
    with open(f"/proc/{pid}/stat") as f:
        text = f.read()
    return text[text.rindex(")") + 2:].split()  # fields from 3 (state) on


def children_of():
    tree = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                tree.setdefault(int(stat_fields(entry)[1]), []).append(int(entry))
            except OSError:
                pass
    return tree


def threads_seconds(pid):
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
            total += int(f.read().split()[0])
    return total / 1e9


def tree_seconds(pid, tree):
    try:
        fields = stat_fields(pid)
        seconds = threads_seconds(pid) + (int(fields[13]) + int(fields[14])) / TICK
    except (OSError, ValueError, IndexError):
        return 0.0
    return seconds + sum(tree_seconds(child, tree) for child in tree.get(pid, []))


if __name__ == "__main__":
    tree = children_of()
    for arg in sys.argv[1:]:
        print(f"{tree_seconds(int(arg), tree):.6f}")
