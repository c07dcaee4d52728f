"""Drives the built door on pseudo-terminals, as a host and a caller would.

A Terminal is one end of a pseudo-terminal whose bytes are rendered by
pyte, a terminal emulator: the test reads the screen a person would see.
"""
import atexit
import codecs
import os
import pty
import select
import shutil
import signal
import subprocess
import tempfile
import termios
import time
import tty

import pyte
import pytest

BIN = os.environ.get("SCRAWL_BIN", os.path.join(os.path.dirname(__file__), "../../build/scrawl"))
SOURCE = os.environ.get("SCRAWL_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "../.."))
SAMPLE = os.path.join(SOURCE, "sample")
FAKETIME_LIB = next((p for p in ("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                                 "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                                 "/usr/lib/faketime/libfaketime.so.1") if os.path.exists(p)),
                    "libfaketime.so.1")


def make_install(extra=None):
    """A scratch copy of the sample installation; returns its path."""
    d = tempfile.mkdtemp(prefix="scrawl-e2e-")
    atexit.register(shutil.rmtree, d, True)
    for name in os.listdir(SAMPLE):
        src = os.path.join(SAMPLE, name)
        if os.path.isfile(src):
            shutil.copy(src, d)
    for name, data in (extra or {}).items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    return d


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def skip_faketime_under_sanitizers():
    """libfaketime's clock_gettime deadlocks inside the sanitizer runtime's
    own start-up, so a sanitizer build of the door never starts under it."""
    if os.environ.get("SCRAWL_SANITIZED") == "1":
        pytest.skip("libfaketime cannot be preloaded into a sanitizer build")


class Terminal:
    """The master side of a pty, rendered by pyte (80 x 25)."""

    def __init__(self, encoding, rows=25, cols=80, answer_probe=True, raw=True):
        self.master, self.slave = pty.openpty()
        if raw:
            tty.setraw(self.slave)
        self.encoding = encoding
        # A character cut between two reads is decoded whole, as a terminal would.
        self.decoder = codecs.getincrementaldecoder(encoding)(errors="replace")
        self.screen = pyte.Screen(cols, rows)
        self.stream = pyte.Stream(self.screen)
        self.raw = b""
        if answer_probe:
            # A real terminal answers the cursor-position request.
            self.screen.write_process_input = lambda data: os.write(self.master, data.encode())
        else:
            self.screen.write_process_input = lambda data: None

    @property
    def slave_path(self):
        return os.ttyname(self.slave)

    def pump(self, timeout=0.05):
        """Reads whatever arrived within timeout and renders it."""
        got = False
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            r, _, _ = select.select([self.master], [], [], max(left, 0))
            if not r:
                return got
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return got
            if not data:
                return got
            got = True
            self.raw += data
            self.stream.feed(self.decoder.decode(data))

    def text(self):
        return "\n".join(self.screen.display)

    def wait_for(self, needle, timeout=10.0):
        """Pumps until needle shows on the screen; fails the test otherwise."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if needle in self.text():
                return
            self.pump(0.05)
        raise AssertionError(f"{needle!r} never appeared; screen:\n{self.text()}")

    def wait_raw(self, needle, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if needle in self.raw:
                return
            self.pump(0.05)
        raise AssertionError(f"{needle!r} never arrived; got {self.raw[-300:]!r}")

    def send(self, data):
        if isinstance(data, str):
            data = data.encode("latin-1")
        os.write(self.master, data)

    def type(self, text, gap=0.01):
        for ch in text:
            self.send(ch)
            time.sleep(gap)

    def row(self, n):
        """Row n (1-based) of the rendered screen."""
        return self.screen.display[n - 1]

    def hang_up(self):
        """The caller drops the line: the master side closes."""
        os.close(self.master)
        self.master = -1

    def close(self):
        for fd in (self.master, self.slave):
            if fd < 0:
                continue
            try:
                os.close(fd)
            except OSError:
                pass


class Door:
    """The door process. With sysop=True its standard I/O is a pty (the
    sysop's terminal, UTF-8); otherwise it gets /dev/null and no terminal."""

    def __init__(self, args, cwd, env=None, sysop=True, stdio_line=None, faketime=None,
                 program=None, pass_fds=()):
        self.env = dict(os.environ)
        self.env["TERM"] = "xterm"
        self.env.update(env or {})
        cmd = [program or BIN] + list(args)
        if faketime:
            skip_faketime_under_sanitizers()
            self.env["LD_PRELOAD"] = FAKETIME_LIB
            self.env["FAKETIME"] = faketime
            self.env["FAKETIME_DONT_RESET"] = "1"
            self.env["FAKETIME_NO_CACHE"] = "1"
        self.sysop = Terminal("utf-8", answer_probe=False, raw=False) if sysop else None
        # The sysop's terminal settings before the door touched them.
        self.sysop_saved = termios.tcgetattr(self.sysop.slave) if sysop else None
        if stdio_line is not None:
            fd = stdio_line.slave
            stdin = stdout = fd
        elif self.sysop:
            stdin = stdout = self.sysop.slave
        else:
            stdin = subprocess.DEVNULL
            stdout = subprocess.DEVNULL
        self.proc = subprocess.Popen(
            cmd, cwd=cwd, env=self.env, stdin=stdin, stdout=stdout,
            stderr=subprocess.PIPE, start_new_session=True, pass_fds=pass_fds)

    def wait(self, timeout=15.0, pump=None):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for t in (pump or []) + ([self.sysop] if self.sysop else []):
                t.pump(0.02)
            rc = self.proc.poll()
            if rc is not None:
                for t in (pump or []) + ([self.sysop] if self.sysop else []):
                    t.pump(0.05)
                return rc
        self.kill()
        raise AssertionError("door did not end in time")

    def kill(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()

    def close(self):
        self.kill()
        if self.sysop:
            self.sysop.close()


def leave_without_a_line(t):
    """From the opening screen's pause on terminal t: no line added, the
    wall not viewed, the farewell's pause answered."""
    t.send("\r")
    t.wait_for("Would you like to add to the wall [Y/n]?")
    t.send("n")
    t.wait_for("Would you like to view the wall [Y/n]?")
    t.send("n")
    t.wait_for("Press <ENTER> to Continue")
    t.send("\r")


def to_the_line_entry(t, ruler=True):
    """Past the opening screen's pause, Y to the add question, and (with
    ruler) on to the line entry's ruler."""
    t.wait_for("Press <ENTER> to Continue", timeout=15)
    t.send("\r")
    t.wait_for("Would you like to add to the wall [Y/n]?")
    t.send("Y")
    if ruler:
        t.wait_for(">--------1")


def leave_without_viewing(door, t):
    """No to the view question, ENTER at the farewell's pause, and the
    door's exit status 0."""
    t.wait_for("Would you like to view the wall [Y/n]?")
    t.send("n")
    t.wait_for("Press <ENTER> to Continue")
    t.send("\r")
    assert door.wait() == 0, door.proc.stderr.read()


def add_refused_line(door, t, text):
    """A remote caller on t adds text to a wall that cannot take it: the
    door says goodbye and ends. Its exit status, standard error and t's
    screen."""
    to_the_line_entry(t)
    t.type(text + "\r")
    t.wait_for("Thank you for using", timeout=15)
    rc = door.wait(15, pump=[t])
    return rc, door.proc.stderr.read().decode(), t.text()


def add_line_locally(d, text, notices=0, args=("LOCAL",), program=None):
    """A local visit in installation d (args and program as for Door) that
    adds text to the wall and leaves without viewing it; each of the
    notices the start shows first (as for an inter-board base not made
    yet) holds a pause of its own."""
    door = Door(list(args), cwd=d, program=program)
    t = door.sysop
    try:
        for _ in range(notices):
            t.wait_for("Press <ENTER> to Continue")
            t.send("\r")
            end = time.monotonic() + 10
            while "Inter-board wall: " in t.text() and time.monotonic() < end:
                t.pump(0.05)
        to_the_line_entry(t)
        t.type(text + "\r")
        leave_without_viewing(door, t)
    finally:
        door.close()


def termios_of(fd):
    return termios.tcgetattr(fd)
