"""Runs the program and reads its grid through AT-SPI, as a screen reader does.

Finds the table named "UDP packet statistics" and the "Clear grid" push
button, checks the newest row's loopback rate cell against the 200 datagrams
a second that udp_pace.py sends, copies the table with Ctrl+Shift+C and reads
it back as another program pastes it, then presses "Clear grid" through its
action and checks that the row count falls.
"""
import os
import re
import subprocess
import sys
import time

import pyatspi

program, probe = sys.argv[1], sys.argv[2]
env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", LC_ALL="C")
proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
failed = False


def check(what, ok):
    global failed
    print(("ok: " if ok else "FAIL: ") + what)
    failed |= not ok


def walk(node, depth=0):
    """Every accessible below node, without going into tables' cells."""
    if node is None or depth > 12:
        return
    yield node
    if node.getRole() == pyatspi.ROLE_TABLE:
        return
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def find_program():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        table = button = None
        for node in walk(app):
            if node.getRole() == pyatspi.ROLE_TABLE and node.name == "UDP packet statistics":
                table = node
            elif node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == "Clear grid":
                button = node
        if table is not None and button is not None:
            return table, button
    return None, None


try:
    table = button = None
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and table is None:
        time.sleep(0.5)
        try:
            table, button = find_program()
        except Exception:
            pass
    check("the window's table and its 'Clear grid' button are found", table is not None)
    if table is None:
        for app in pyatspi.Registry.getDesktop(0):
            for node in walk(app):
                print("  seen:", node.getRoleName(), repr(node.name))
        sys.exit(1)
    cells = table.queryTable()
    # A few rows, all with the sender running for their whole interval.
    deadline = time.monotonic() + 20
    while cells.nRows < 4 and time.monotonic() < deadline:
        time.sleep(0.2)
    rows, cols = cells.nRows, cells.nColumns
    check(f"rows added ({rows}), columns Time and lo ({cols})", rows >= 4 and cols == 2)
    check("column headers 'Time' and 'lo'",
          [cells.getColumnHeader(c).name for c in range(cols)] == ["Time", "lo"])
    text = cells.getAccessibleAt(rows - 1, 1).name
    m = re.fullmatch(r"in: (\d+); out: (\d+)", text)
    check(f"the newest row's rate cell reads 'in: N; out: M' (got '{text}')", m is not None)
    if m:
        rate_in, rate_out = int(m.group(1)), int(m.group(2))
        # 200 a second sent in bursts of 20: an interval holds 9 to 11 bursts.
        check(f"loopback rates of 200/s within 160..240 (in {rate_in}, out {rate_out})",
              160 <= rate_in <= 240 and 160 <= rate_out <= 240)
    time_text = cells.getAccessibleAt(rows - 1, 0).name
    check(f"the newest row's time reads as a time (got '{time_text}')",
          re.fullmatch(r"\d{1,2}:\d\d:\d\d( [AP]M)?", time_text) is not None)

    # Ctrl+Shift+C on the focused grid, then pasted by another program, as
    # soon as the copy has reached the clipboard.
    win = subprocess.run(["xdotool", "search", "--name", "Zelvo - UDP packet statistics"],
                         capture_output=True, text=True).stdout.split()
    if win:
        subprocess.run(["xdotool", "windowactivate", "--sync", win[0], "key", "ctrl+shift+c"], check=False)
    deadline = time.monotonic() + 20
    while True:
        pasted = subprocess.run([probe], capture_output=True, text=True, timeout=20).stdout.split("\n")
        if pasted[0] == "Time\tlo in\tlo out" or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    check(f"the pasted table starts with the header line (got {pasted[:1]})",
          pasted[0] == "Time\tlo in\tlo out")
    check(f"and holds every row, each time, in, out ({len(pasted) - 1} rows)",
          len(pasted) - 1 >= rows and all(re.fullmatch(r"[^\t]+\t\d+\t\d+", line) for line in pasted[1:]))

    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(f"'Clear grid' has a Press action (actions {names})", "Press" in names)
    if "Press" in names:
        before = cells.nRows
        action.doAction(names.index("Press"))
        deadline = time.monotonic() + 10
        while cells.nRows > 1 and time.monotonic() < deadline:
            time.sleep(0.1)
        after = cells.nRows
        check(f"pressing 'Clear grid' drops the rows ({before} -> {after})", after < before and after <= 1)
finally:
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
sys.exit(1 if failed else 0)
