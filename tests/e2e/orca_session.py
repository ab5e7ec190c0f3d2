"""What the scripts that run the program beside Orca share: Orca started
under its own name with its debug log read as it comes, xdotool, and the
program's window and accessibles."""
import os
import re
import shutil
import subprocess
import threading
import time


class Speech:
    """What Orca said, from its debug log; marks split it into steps.

    Orca writes its log through a buffer that a file would hold back for
    kilobytes; a terminal gets every line at once. So the log goes to a
    pseudo-terminal, and a thread copies it into the log file as it comes.
    An utterance of several lines (a tip's figures) continues on indented
    lines; they are joined with spaces.
    """

    # After the text, its voice and its ACSS: one dictionary, or a list of them
    # (flat review).
    LINE = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?(?:\[?\{.*\}\]?)?\s*$", re.DOTALL)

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




def start_orca(work, speech):
    """Orca under a name of its own ("zelvo-orca"), without --replace, its
    settings in work and its debug log to speech: in the test's own process
    view (run_orca.sh) it finds no other Orca to end or to stop for, and an
    Orca outside, looking for "orca", does not find this one."""
    link = os.path.join(work, "zelvo-orca")
    os.symlink(shutil.which("orca"), link)
    own_name = os.path.join(os.path.dirname(os.path.abspath(__file__)), "own_name")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(filter(None, [own_name, os.environ.get("PYTHONPATH")])))
    return subprocess.Popen([link, "-u", os.path.join(work, "prefs"), "--debug-file=" + speech.terminal],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def find(predicate):
    """The program's first accessible that predicate takes. Import pyatspi
    only once Orca is up: a client that Orca finds before it is ready holds
    it up."""
    import pyatspi

    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and "zelvo" in (app.name or "").lower():
            return pyatspi.findDescendant(app, predicate)
    return None


def windows():
    return xdotool("search", "--name", "Zelvo - UDP packet statistics").split()


def start_program(command):
    """The program (a list, its arguments after it), with accessibility on."""
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C")
    return subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def activate_until_read(window, speech, seconds=90):
    """Activates the window again until Orca reads the grid's table (a busy
    window manager may not have taken the window yet), or has read it since
    the mark (set it before the program starts); whether it did."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and speech.wait_for(r"^UDP packet statistics", 0) is None:
        xdotool("windowactivate", window)
        speech.wait_for(r"^UDP packet statistics", 5)
    return speech.wait_for(r"^UDP packet statistics", 0) is not None
