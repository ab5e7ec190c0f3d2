"""Times Orca's flat review of the program's window at ROWS rows: the window
with a table of ROWS rows (FlatReviewHost), the grid focused, then ROUNDS
times Up (the focus moves, so Orca builds its review anew) and KP_Up (flat
review: the current line), timed from the key to Orca's speech. Prints
"flat review at ROWS rows: S s" with the median, and each round's time.
Run by run, on a session bus of its own with accessibility on."""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from orca_session import Speech, activate_until_read, keys, start_orca, start_program, wait, windows  # noqa: E402

host, rows, rounds, work = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
speech = Speech(os.path.join(work, "orca.log"))
orca = start_orca(work, speech)
proc = None
try:
    if not speech.wait_for(r"^Screen reader on", 60):
        sys.exit("Orca does not start")
    speech.mark()
    proc = subprocess.Popen([host, str(rows)], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                                        LC_ALL="C"),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if not proc.stdout.readline().startswith("filled"):
        sys.exit("the host did not fill its table")
    window = windows() if wait(windows) else []
    if not (window and activate_until_read(window[0], speech)):
        sys.exit("the window's table is not read")
    speech.wait_for(r"^in: \d+; out: \d+\.?$", 10)
    times = []
    for _ in range(rounds):
        speech.mark()
        keys("Up")
        speech.wait_for(r"^\d\d:\d\d:\d\d\.$", 60)
        time.sleep(1)  # the rest of the row's speech
        speech.mark()
        start = time.monotonic()
        keys("KP_Up")
        if speech.wait_for(r".", 1800) is None:
            sys.exit("flat review said nothing within 30 minutes")
        times.append(time.monotonic() - start)
        print(f"  round: {times[-1]:.2f} s ({speech.since()[:3]})", flush=True)
    print(f"flat review at {rows} rows: {statistics.median(times):.2f} s", flush=True)
finally:
    for p in (proc, orca):
        if p:
            p.terminate()
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
