"""Runs the program with Orca and presses the keys a person would; what Orca
says is read from its debug log's SPEECH OUTPUT lines.

Run on a session bus of its own with accessibility on (run_orca.sh): starts
Orca and the program, activates the window, then checks that Orca
- reads the table when the grid gets the focus,
- holds the table's shape once the first tick built it (Where Am I),
- in the state the program starts in (Auto scroll on), at 1000 ms and at
  100 ms, reads one cell with its column header on Right and Left, two
  successively older rows with their times on Up and Up, the first row whole
  on Home and a row on Page Up, although every tick selects the newest row,
- reads a whole row with its time on End and Up, and one cell with its column
  header on Left and Right, among them the known rate of the veth pair,
- reads the Show/hide menu's items as check boxes with their state, Space
  toggling one and Orca confirming its new state, and "not checked" for a
  hidden interface's,
- names the keys of the two captions ("Clear grid", "Show/hide") in flat
  review,
- reads the interval edit's whole value, says "invalid entry" as soon as 50
  is typed (and when asked where it is), and the valid range once it is
  valid again,
- says nothing while ten and more rows come in at 100 ms,
- reads the header tip that F2 opens, its interface and its figures, and the
  next one's on F2 again, and nothing while it stays open or when Escape
  closes it; after the last interface's, the tip of "Time" with the host's
  UDP,
- after Ctrl+L, Home and Auto scroll off, reads the first row whole on Home,
- names the hidden renderer's tab stop, where the grid's window-wide keys
  work as well,
and that a clicked row is copied with Ctrl+C although the click took the
focus from the grid. Exits 77 where Orca does not start.
"""
import os
import re
import subprocess
import sys

from orca_session import Speech, activate_until_read, find, keys, start_orca, start_program, wait, windows, xdotool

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


speech = Speech(log_path)
orca = start_orca(work, speech)
if not speech.wait_for(r"^Screen reader on", 60):
    orca.kill()
    skip("Orca does not start here (no 'Screen reader on.' in its log within 60 s)")
with open(f"/proc/{orca.pid}/comm") as comm:
    check("Orca runs under its own name, zelvo-orca", comm.read().strip() == "zelvo-orca")

import pyatspi  # noqa: E402 (a client that Orca finds before it is ready holds it up)

speech.mark()
proc = start_program([program])
RATE = r"in: (\d+); out: (\d+)"


def near_200(value):
    # 2 frames every 10 ms: a second's row holds 180 to 220 of them.
    return 160 <= int(value) <= 240


def spoken():
    """What Orca said since the mark, without its echo of the keys ("tab ")."""
    return [line for line in speech.since() if not line.endswith(" ")]


def row_in(lines):
    """The first whole row among lines: its time, then the three rates."""
    for i, line in enumerate(lines):
        if re.fullmatch(r"\d\d:\d\d:\d\d\.", line) and len(lines) >= i + 4 \
                and all(re.fullmatch(RATE + r"\.?", rate) for rate in lines[i + 1:i + 4]):
            return lines[i:i + 4]
    return None


def press_for_row(key):
    """Presses key; the whole row Orca reads for it, or None."""
    speech.mark()
    keys(key)
    wait(lambda: row_in(spoken()) is not None, 30)
    return row_in(spoken())


def where_am_i_row():
    """The current cell's row as Orca's Where Am I says it ("row 12 of 40")."""
    speech.mark()
    keys("KP_Enter")
    m = speech.wait_for(r"row (\d+) of \d+")
    return int(m.group(1)) if m else None


def reads_in_the_default_state(label, strict):
    """The keys of a person reading the table while Auto scroll is on and each
    tick selects the newest row; strict where a row's time is a second older
    than the next one's (1000 ms), not at 100 ms, where rows share a second."""
    check(f"{label}: End reads the newest row whole", press_for_row("End") is not None)
    speech.mark()
    keys("Right")
    check(f"{label}: Right reads one cell with its column header ({spoken()})",
          speech.wait_for(r"^lo column header " + RATE + r"\.?$") is not None)
    speech.mark()
    keys("Left")
    check(f"{label}: Left reads one cell with its column header ({spoken()})",
          speech.wait_for(r"^Time column header \d\d:\d\d:\d\d\.?$") is not None)
    before = where_am_i_row()
    first = press_for_row("Up")
    second = press_for_row("Up")
    after = where_am_i_row()
    older = first and second and (second[0] < first[0] if strict else second[0] <= first[0])
    check(f"{label}: Up then Up read two successively older rows with their times "
          f"({first}, then {second}; Where Am I: row {before}, then {after})",
          bool(older) and before is not None and after == before - 2)
    home = press_for_row("Home")
    check(f"{label}: Home reads the first row whole with its time ({home})",
          home is not None and home[0] == cells.getAccessibleAt(0, 0).name + ".")
    press_for_row("End")
    check(f"{label}: Page Up reads a row", press_for_row("Prior") is not None)


try:
    window = windows() if wait(windows) else []
    if not check("the window is found", bool(window)):
        sys.exit(1)
    if not check("the grid's table is read when the window is activated", activate_until_read(window[0], speech)):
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

    # The shape Orca holds once the first tick built the table: Where Am I on
    # the table (the window came up before the first row) or on its cell.
    speech.mark()
    keys("KP_Enter")
    m = speech.wait_for(r"table with (\d+) rows? (\d+) columns|column \d+ of (\d+) row \d+ of (\d+)")
    shape = (int(m.group(1) or m.group(4)), int(m.group(2) or m.group(3))) if m else None
    check(f"Where Am I: the table's shape after the first tick ({spoken()})",
          shape is not None and shape[0] >= 3 and shape[1] == 4)

    # The state the program starts in: Auto scroll on, a row a second; rows
    # enough that Up twice stays clear of the first.
    check("eight rows come in", wait(lambda: cells.nRows >= 8, 30))
    reads_in_the_default_state("1000 ms, Auto scroll on", strict=True)

    # Auto scroll off, as a person does who wants to read older rows.
    speech.mark()
    keys("Tab")
    check("Tab: the check box is read", speech.wait_for(r"Auto scroll check box checked") is not None)
    # Flat review of the check box's line, word by word up to each caption,
    # then the object under review: the caption names its key.
    speech.mark()
    keys("KP_Up")
    speech.wait_for(r"Auto scroll")
    for caption, key in (("Clear grid", r"(Ctrl|Control)\+L"), ("Show/hide", r"Shift\+F10")):
        for _ in range(12):
            speech.mark()
            keys("KP_Right")
            if speech.wait_for(r"^" + caption.split()[0] + r"\b", 5):
                break
        speech.mark()
        keys("Insert+KP_Begin")
        check(f"flat review: {caption} names its key ({spoken()})",
              speech.wait_for(f"^{caption}.*{key}") is not None)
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

    # The menu from the keyboard, its first item taken at once; each item a
    # check box, checked while its column shows.
    speech.mark()
    keys("Menu")
    check(f"Menu: the first item with its state ({speech.since()})",
          speech.wait_for(r"^lo check box checked") is not None)
    speech.mark()
    keys("Down")
    check(f"Down: the next item ({speech.since()})", speech.wait_for(f"^{headers[2]} check box checked") is not None)
    speech.mark()
    keys("Escape")
    check(f"Escape: back on the table ({speech.since()})", speech.wait_for(r"^UDP packet statistics") is not None)
    # Space toggles the item as Enter does: Orca confirms its new state, the
    # column goes, and its item then reads not checked; Space again brings
    # the column back.
    keys("Menu")
    speech.wait_for(r"^lo check box checked")
    speech.mark()
    keys("Down")
    speech.wait_for(f"^{headers[2]} check box checked")
    speech.mark()
    keys("space")
    check(f"Space on {headers[2]}'s item: Orca confirms it not checked ({spoken()})",
          speech.wait_for(r"^not checked\.?$") is not None)
    check("and its column goes", wait(lambda: cells.nColumns == 3))
    keys("Menu")
    speech.wait_for(r"^lo check box checked")
    speech.mark()
    keys("Down")
    check(f"Down: the hidden interface's item reads not checked ({spoken()})",
          speech.wait_for(f"^{headers[2]} check box not checked") is not None)
    speech.mark()
    keys("space")
    check(f"Space on it: Orca confirms it checked ({spoken()})", speech.wait_for(r"^checked\.?$") is not None)
    check("and the column shows again", wait(lambda: cells.nColumns == 4))

    # A click on a row, then Ctrl+C: the click's repaint took the focus from
    # the grid, and the row is copied all the same.
    # The first row in view, below the header row.
    tx, ty, _, _ = table.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    clicked = table.queryComponent().getAccessibleAtPoint(tx + 10, ty + 18 + 9, pyatspi.DESKTOP_COORDS)
    x, y, w, h = clicked.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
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
          and pasted[1].startswith(clicked.name + "\t"))

    # Auto scroll on again and a row every 100 ms; back on the grid nothing is
    # said while the rows come in.
    keys("space", "Tab")
    speech.mark()
    keys("Tab")
    check(f"Tab: the interval edit reads its whole value ({spoken()})",
          speech.wait_for(r"^1000 selected") is not None and speech.wait_for(r"^100 selected", 0) is None)
    # The edit's description says an invalid entry while the text is none the
    # interval takes: Orca says so as the text becomes one, and reads it again
    # in Where Am I.
    speech.mark()
    keys("ctrl+a", "5", "0")
    check(f"50 typed: Orca says it is an invalid entry ({spoken()})",
          speech.wait_for(r"^Invalid entry: from 100 to 10000 milliseconds") is not None)
    wait(lambda: edit.queryText().getText(0, -1) == "50", 10)
    speech.mark()
    keys("KP_Enter")
    check(f"Where Am I: 50 reads as an invalid entry ({spoken()})",
          speech.wait_for(r"^Invalid entry: from 100 to 10000 milliseconds") is not None)
    speech.mark()
    keys("ctrl+a", "1", "0", "0")
    check("the interval edit holds 100", wait(lambda: edit.queryText().getText(0, -1) == "100", 10))
    check(f"and Orca says the valid range as it becomes valid ({spoken()})",
          speech.wait_for(r"^From 100 to 10000 milliseconds") is not None)
    speech.mark()
    keys("KP_Enter")
    check(f"Where Am I: 100 reads as valid ({spoken()})",
          speech.wait_for(r"^From 100 to 10000 milliseconds") is not None
          and speech.wait_for(r"(?i)invalid", 0) is None)
    speech.mark()
    keys("shift+Tab", "shift+Tab", "shift+Tab")
    check("back on the table", speech.wait_for(r"^UDP packet statistics") is not None)
    speech.wait_for(r"^in: \d+; out: \d+\.?$", 5)  # the current cell, read after the table
    speech.mark()
    rows = cells.nRows
    check("ten rows come in at 100 ms", wait(lambda: cells.nRows >= rows + 10))
    check(f"and Orca says nothing meanwhile ({speech.since()})", speech.since() == [])

    # The default state again, Auto scroll on, at a row every 100 ms.
    reads_in_the_default_state("100 ms, Auto scroll on", strict=False)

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

    # Cleared at 100 ms with Auto scroll on, Home while the rows come back,
    # then Auto scroll off: the first row reads whole, its time and every rate.
    rows = cells.nRows
    keys("ctrl+l")
    check("Ctrl+L clears the grid and rows come in again",
          wait(lambda: cells.nRows < rows) and wait(lambda: cells.nRows >= 5))
    press_for_row("Home")
    speech.mark()
    keys("Tab", "space", "shift+Tab")
    speech.wait_for(r"^UDP packet statistics")
    press_for_row("End")
    home = press_for_row("Home")
    check(f"after Ctrl+L, Home and Auto scroll off, Home reads the first row whole ({home})",
          home is not None and home[0] == cells.getAccessibleAt(0, 0).name + ".")

    # The renderer's tab stop, before the grid: its name, and the grid's
    # window-wide keys work there.
    speech.mark()
    keys("shift+Tab")
    check(f"Shift+Tab: the renderer's stop says what it is ({spoken()})",
          speech.wait_for(r"^Cell renderer") is not None)
    speech.mark()
    keys("Menu")
    check(f"Menu from there opens the Show/hide menu ({spoken()})",
          speech.wait_for(r"^lo check box checked") is not None)
    keys("Escape")
    speech.mark()
    keys("Tab")
    check(f"Tab: on to the table ({spoken()})", speech.wait_for(r"^UDP packet statistics") is not None)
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
