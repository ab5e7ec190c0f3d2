"""Drives two paths windows (PathsWindow.cpp) through the same random
actions and compares the digests of their pixels after each: the grid's own
viewport window on the first display, Qt's backing store on the second.

  paths.py WINDOW DISPLAY_OWN DISPLAY_QT OUTDIR

On the first difference both windows' grabs are saved in OUTDIR and the
actions from the start are printed, to be replayed with the same seed.
"""
import os
import random
import subprocess
import sys
import time

window, display_own, display_qt, out = sys.argv[1:5]
actions = int(os.environ.get("ZELVO_PATHS_ACTIONS", "2000"))
seed = int(os.environ.get("ZELVO_PATHS_SEED", str(random.SystemRandom().randrange(1 << 31))))
print(f"seed {seed}, {actions} actions", flush=True)
rng = random.Random(seed)


def start(display, own):
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    if not own:
        env["ZELVO_X11_VIEWPORT"] = "0"
    side = subprocess.Popen([window], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True, bufsize=1)
    if side.stdout.readline().strip() != "ready":
        sys.exit(f"FAIL: the window on {display} did not start")
    return side


sides = [start(display_own, True), start(display_qt, False)]


def send(line):
    for side in sides:
        side.stdin.write(line + "\n")
    answers = [side.stdout.readline().strip() for side in sides]
    for name, answer in zip(("own", "qt"), answers):
        if not answer:
            sys.exit(f"FAIL: the {name} side's window ended at '{line}'")
        if answer.startswith(("timeout", "unknown")):
            sys.exit(f"FAIL: the {name} side at '{line}': {answer}")
    return answers


# What the next action is, as (weight, maker) pairs; a maker returns the
# lines of one action, the last of which leaves the window to be compared.
state = {"w": 480, "h": 320, "links": 4}


def tick():
    # Both sides' rows get the same time of day: a tick only in the first 600 ms
    # of a second, so that a side that reads the clock up to 400 ms after the
    # other (a sanitized build on a busy machine) reads the same second.
    while time.time() % 1 > 0.6:
        time.sleep(0.02)
    return ["tick"]


def links():
    state["links"] = rng.randint(1, 9)
    return [f"links {state['links']}", "tick"]


def resize():
    state["w"], state["h"] = rng.randint(160, 900), rng.randint(100, 700)
    return [f"resize {state['w']} {state['h']}"]


def grid_point():
    return rng.randrange(max(1, state["w"] - 20)), rng.randrange(max(1, state["h"] - 40))


def overlay(show, hide):
    def make():
        x, y = grid_point()
        return [f"{show} {x} {y}", hide]
    return make


def cover():
    lines = []
    w, h = rng.randint(20, 300), rng.randint(20, 250)
    x, y = rng.randint(-w, state["w"]), rng.randint(-h, state["h"])
    for _ in range(rng.randint(1, 4)):
        lines.append(f"cover {x} {y} {w} {h}")
        x += rng.randint(-60, 60)
        y += rng.randint(-60, 60)
    return lines + ["uncover"]


MAKERS = [
    (40, tick),
    (3, links),
    (8, lambda: [f"key {rng.choice(['Up', 'Down', 'PageUp', 'PageDown', 'Home', 'End', 'Left', 'Right'])}"]),
    (4, lambda: [f"wheel {rng.choice([-240, -120, 120, 240])}"]),
    (3, lambda: [f"vbar {rng.randrange(1 << 20)}"]),
    (2, lambda: [f"hbar {rng.randrange(1 << 20)}"]),
    (5, resize),
    (5, lambda: [f"drag {rng.randrange(state['links'] * 2 + 1)} {rng.randint(-80, 120)}"]),
    (3, lambda: [f"toggle {rng.randrange(1, state['links'] * 2 + 1)}"]),
    (2, lambda: ["clear"]),
    (2, lambda: ["autoscroll"]),
    (2, lambda: ["autofit"]),
    (3, overlay("menu", "unmenu")),
    (3, overlay("tip", "untip")),
    (4, cover),
    (2, lambda: ["unmap", "map"]),
    (2, lambda: ["minimise", "restore"]),
    (2, lambda: [f"offscreen {rng.randint(20, 300)}", "onscreen"]),
]
weights = [w for w, _ in MAKERS]

done = []
started = time.monotonic()
for number in range(actions):
    lines = rng.choices(MAKERS, weights)[0][1]()
    for line in lines:
        done.append(line)
        own, qt = send(line)
        if own != qt:
            send(f"shot {out}")
            print(f"FAIL: the paths differ after action {number + 1}, line {len(done)} '{line}'"
                  f" (seed {seed}); the lines from the start:")
            print("\n".join(done))
            sys.exit(1)
print(f"ok: {actions} actions ({len(done)} lines) alike on both paths in {time.monotonic() - started:.0f} s")
for side in sides:
    side.stdin.close()
    side.wait(timeout=10)
