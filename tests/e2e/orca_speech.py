"""Runs the program with Orca and presses the keys a person would; what Orca
says is read from its debug log's SPEECH OUTPUT lines.

Run on a session bus of its own with accessibility on (run_orca.sh): starts
Orca and the program, activates the window, then checks that Orca
- reads the table when the grid gets the focus,
- reads a whole row with its time on End and Up, and one cell with its column
  header on Left and Right, among them the known rate of the veth pair,
- reads the Show/hide menu's items with their checked state,
- says nothing while ten and more rows come in at 100 ms,
- reads the header tip that F2 opens, its interface and its figures, and the
  next one's on F2 again, and nothing while it stays open or when Escape
  closes it; after the last interface's, the tip of "Time" with the host's
  UDP,
and that a clicked row is copied with Ctrl+C although the click took the
focus from the grid. Exits 77 where Orca does not start.
"""
import os
import re
import shutil
import subprocess
import sys
import threading
import time

program, probe, work = sys.argv[1], sys.argv[2], sys.argv[3]
log_path = os.path.join(work, "orca.log")
failed = False


def check(what, ok):
    global failed
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    failed |= not ok
    return ok


def skip(why):
    print("SKIP: " + why)
    sys.exit(77)


class Speech:
    """What Orca said, from its debug log; marks split it into steps.

    Orca writes its log through a buffer that a file would hold back for
    kilobytes; a terminal gets every line at once. So the log goes to a
    pseudo-terminal, and a thread copies it into the log file as it comes.
    An utterance of several lines (a tip's figures) continues on indented
    lines; they are joined with spaces.
    """

    LINE = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?(?:\{.*\})?\s*$", re.DOTALL)

    def __init__(self, path):
        self.path = path
        self.start = 0
        self.lines = []
        self.utterance = None
        self.lock = threading.Lock()
        master, slave = os.openpty()
        self.terminal = os.ttyname(slave)
        threading.Thread(target=self.copy, args=(master,), daemon=True).start()

    def copy(self, master):
        with open(self.path, "w") as log, os.fdopen(master, "rb", buffering=0) as source:
            pending = b""
            while True:
                try:
                    chunk = source.read(65536)
                except OSError:
                    return
                if not chunk:
                    return
                pending += chunk
                *done, pending = pending.split(b"\n")
                for raw in done:
                    line = raw.decode(errors="replace").rstrip("\r")
                    log.write(line + "\n")
                    self.take(line)
                log.flush()

    def take(self, line):
        if "SPEECH OUTPUT: '" in line:
            self.utterance = line
        elif self.utterance is not None and line.startswith(" "):
            self.utterance += " " + line.strip()
        else:
            self.utterance = None
            return
        m = self.LINE.search(self.utterance)
        if m:
            self.utterance = None
            with self.lock:
                self.lines.append(m.group(1))

    def all(self):
        with self.lock:
            return list(self.lines)

    def mark(self):
        self.start = len(self.all())

    def since(self):
        return self.all()[self.start:]

    def wait_for(self, pattern, seconds=30):
        """The first line since the mark that matches, waiting for it."""
        deadline = time.monotonic() + seconds
        while True:
            for line in self.since():
                m = re.search(pattern, line)
                if m:
                    return m
            if time.monotonic() > deadline:
                return None
            time.sleep(0.1)


def wait(condition, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def xdotool(*args):
    """xdotool's output; none where it did not end within 20 s (a busy machine)."""
    try:
        return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20).stdout
    except subprocess.TimeoutExpired:
        return ""


def keys(*names):
    xdotool("key", "--delay", "150", *names)




def start_orca():
    """Orca under a name of its own ("zelvo-orca"), without --replace: in the
    test's own process view (run_orca.sh) it finds no other Orca to end or to
    stop for, and an Orca outside, looking for "orca", does not find this one."""
    link = os.path.join(work, "zelvo-orca")
    os.symlink(shutil.which("orca"), link)
    own_name = os.path.join(os.path.dirname(os.path.abspath(__file__)), "own_name")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(filter(None, [own_name, os.environ.get("PYTHONPATH")])))
    return subprocess.Popen([link, "-u", os.path.join(work, "prefs"), "--debug-file=" + speech.terminal],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


speech = Speech(log_path)
orca = start_orca()
if not speech.wait_for(r"^Screen reader on", 60):
    orca.kill()
    skip("Orca does not start here (no 'Screen reader on.' in its log within 60 s)")
with open(f"/proc/{orca.pid}/comm") as comm:
    check("Orca runs under its own name, zelvo-orca", comm.read().strip() == "zelvo-orca")

import pyatspi  # noqa: E402 (a client that Orca finds before it is ready holds it up)

env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C")
proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
RATE = r"in: (\d+); out: (\d+)"


def near_200(value):
    # 2 frames every 10 ms: a second's row holds 180 to 220 of them.
    return 160 <= int(value) <= 240


def find(predicate):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and "zelvo" in (app.name or "").lower():
            return pyatspi.findDescendant(app, predicate)
    return None


def windows():
    return xdotool("search", "--name", "Zelvo - UDP packet statistics").split()


try:
    window = windows() if wait(windows) else []
    if not check("the window is found", bool(window)):
        sys.exit(1)
    # On a busy machine the window manager may not have taken the window yet
    # when it is first activated: again until Orca reads the grid's table.
    speech.mark()
    deadline = time.monotonic() + 90
    while time.monotonic() < deadline and speech.wait_for(r"^UDP packet statistics", 0) is None:
        xdotool("windowactivate", window[0])
        speech.wait_for(r"^UDP packet statistics", 5)
    if not check("the grid's table is read when the window is activated",
                 speech.wait_for(r"^UDP packet statistics", 0) is not None):
        sys.exit(1)

    # Found while the table is small: the search reads every cell.
    wait(lambda: find(lambda n: n.getRole() == pyatspi.ROLE_TABLE) is not None)
    table = find(lambda n: n.getRole() == pyatspi.ROLE_TABLE)
    edit = find(lambda n: n.name == "Refresh every (ms)")
    if not check("the table and the interval edit are found through AT-SPI", table is not None and edit):
        sys.exit(1)
    cells = table.queryTable()
    check("three rows come in", wait(lambda: cells.nRows >= 3))
    headers = [cells.getColumnHeader(c).name for c in range(cells.nColumns)]
    check(f"columns Time, lo and the veth pair's two ends ({headers})",
          headers[:2] == ["Time", "lo"] and sorted(headers[2:]) == ["zorca0", "zorca1"])
    # zorca0 sends, zorca1 receives: the rate that each cell must read.
    expected = {"zorca0": (False, True), "zorca1": (True, False)}

    # Auto scroll off, as a person does who wants to read older rows.
    speech.mark()
    keys("Tab")
    check("Tab: the check box is read", speech.wait_for(r"Auto scroll check box checked") is not None)
    speech.mark()
    keys("space")
    check("Space: it is read unchecked", speech.wait_for(r"not checked") is not None)
    speech.mark()
    keys("shift+Tab")
    check("Shift+Tab: back on the table", speech.wait_for(r"^UDP packet statistics") is not None)

    # A newer row than the one just read, so that End moves to it.
    rows = cells.nRows
    wait(lambda: cells.nRows > rows)
    speech.mark()
    keys("End")
    m = speech.wait_for(r"^in: \d+; out: \d+\.?$")
    heard = speech.since()
    check(f"End: the newest row is read whole, its time first ({heard})",
          m is not None and len(heard) >= 4 and re.fullmatch(r"\d\d:\d\d:\d\d\.", heard[0]) is not None)

    speech.mark()
    keys("Right")
    m = speech.wait_for(r"^lo column header " + RATE)
    check(f"Right: the lo cell with its column header ({speech.since()})", m is not None)
    for end in headers[2:]:
        speech.mark()
        keys("Right")
        m = speech.wait_for(f"^{end} column header " + RATE)
        rates = [near_200(m.group(i)) if busy else int(m.group(i)) == 0
                 for i, busy in zip((1, 2), expected[end])] if m else []
        check(f"Right: {end}'s cell with its column header, about 200 "
              f"{'in' if expected[end][0] else 'out'} ({speech.since()})", rates == [True, True])
    speech.mark()
    keys("Left")
    check(f"Left: back to {headers[2]} ({speech.since()})",
          speech.wait_for(f"^{headers[2]} column header " + RATE) is not None)
    speech.mark()
    keys("Up")
    m = speech.wait_for(r"^\d\d:\d\d:\d\d\.$")
    check(f"Up: the row above is read with its time ({speech.since()})", m is not None)

    # The menu from the keyboard, its first item taken at once.
    speech.mark()
    keys("Menu")
    check(f"Menu: the first item with its state ({speech.since()})", speech.wait_for(r"^lo checked") is not None)
    speech.mark()
    keys("Down")
    check(f"Down: the next item ({speech.since()})", speech.wait_for(f"^{headers[2]} checked") is not None)
    speech.mark()
    keys("Escape")
    check(f"Escape: back on the table ({speech.since()})", speech.wait_for(r"^UDP packet statistics") is not None)

    # A click on a row, then Ctrl+C: the click's repaint took the focus from
    # the grid, and the row is copied all the same.
    x, y, w, h = cells.getAccessibleAt(1, 0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    speech.mark()
    xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
    check("the click leaves the focus on the check box",
          speech.wait_for(r"Auto scroll check box") is not None)
    keys("ctrl+c")
    pasted = [""]

    def paste():
        # Until the program has taken the key: nothing was copied before.
        pasted[:] = subprocess.run([probe], capture_output=True, text=True, timeout=20).stdout.split("\n")
        return pasted[0] != ""

    wait(paste)
    check(f"Ctrl+C after the click copies the header line and the clicked row ({pasted})",
          pasted[0] == "\t".join(["Time"] + [f"{h} {d}" for h in headers[1:] for d in ("in", "out")])
          and len(pasted) == 2
          and pasted[1].startswith(cells.getAccessibleAt(1, 0).name + "\t"))

    # Auto scroll on again and a row every 100 ms; back on the grid nothing is
    # said while the rows come in.
    keys("space", "Tab", "Tab", "ctrl+a")
    keys("1", "0", "0")
    check("the interval edit holds 100", wait(lambda: edit.queryText().getText(0, -1) == "100", 10))
    speech.mark()
    keys("shift+Tab", "shift+Tab", "shift+Tab")
    check("back on the table", speech.wait_for(r"^UDP packet statistics") is not None)
    speech.wait_for(r"^in: \d+; out: \d+\.?$", 5)  # the current cell, read after the table
    speech.mark()
    rows = cells.nRows
    check("ten rows come in at 100 ms", wait(lambda: cells.nRows >= rows + 10))
    check(f"and Orca says nothing meanwhile ({speech.since()})", speech.since() == [])

    # F2 on the grid: the first shown interface's tip, then the next one's,
    # each its name and its figures; nothing while the tip stays open.
    figures = (r"\. Peak: in \d+, out \d+ packets per second Average: in [\d.]+, out [\d.]+ packets "
               r"per second Total: in \d+, out \d+ packets \d+ rows over .*")
    for name in headers[1:3]:
        speech.mark()
        keys("F2")
        said = speech.wait_for(f"^tool tip {name}" + figures)
        check(f"F2: the tip of {name}, its name and its peak, average and total ({speech.since()})",
              said is not None)
    speech.mark()
    rows = cells.nRows
    check("the tip stays open while fifty rows come in at 100 ms", wait(lambda: cells.nRows >= rows + 50, 30))
    check(f"and nothing is said meanwhile ({speech.since()})", speech.since() == [])
    keys("Escape")
    rows = cells.nRows
    wait(lambda: cells.nRows >= rows + 5)
    check(f"Escape closes the tip silently ({speech.since()})", speech.since() == [])

    # F2 after the last interface: the tip of "Time", the host's UDP.
    for name in headers[1:]:
        speech.mark()
        keys("F2")
        speech.wait_for(f"^tool tip {name}")
    speech.mark()
    keys("F2")
    said = speech.wait_for(r"^tool tip Time\. UDP on this host, IPv4 and IPv6, from .* Received: \d+ datagrams"
                           r".* Sent: \d+ datagrams.* (no UDP datagram lost|No port: \d+)")
    check(f"F2 after the last interface: the host's UDP in the tip of Time ({speech.since()})", said is not None)
    keys("Escape")
finally:
    for p in (proc, orca):
        p.terminate()
        try:
            p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()
    print("speech heard:")
    for line in speech.all():
        print("  " + line)
sys.exit(1 if failed else 0)
