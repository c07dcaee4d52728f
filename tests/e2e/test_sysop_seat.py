"""The sysop's seat: the door runs in a tmux pane, the sysop's terminal,
while a remote caller sits on a pseudo-terminal. The test presses the
sysop's keys with send-keys and reads the status lines from the pane."""
import contextlib
import os
import re
import shlex
import shutil
import struct
import subprocess
import time

import pytest

from harness import (BIN, FAKETIME_LIB, Terminal, make_install, read_bytes,
                     skip_faketime_under_sanitizers)
from test_remote_visit import door_sys

pytestmark = pytest.mark.skipif(shutil.which("tmux") is None, reason="tmux is not installed")

# What DOOR.SYS callers see at the bottom of the sysop's screen after Home.
LEGEND_24 = ("3  \u2191 = Add Time     \u2193 = Subtract Time     \u2192 = Add Level"
             "     \u2190 = Subtract Level")
LEGEND_25 = ("  F3=Print[{}]  F4=Page[{}]  F5=Shell  F7=Alarm[{}]  F8=Dump  F9=Display"
             "  F10=Chat")


def faked_clock(faketime):
    """Environment settings that run the door's clock at another speed."""
    if not faketime:
        return []
    skip_faketime_under_sanitizers()
    return [f"LD_PRELOAD={FAKETIME_LIB}", f"FAKETIME={faketime}", "FAKETIME_DONT_RESET=1",
            "FAKETIME_NO_CACHE=1"]


class Pane:
    """The door in an 80 x 25 tmux pane of its own server."""

    def __init__(self, d, caller, faketime=None):
        self.d = d
        # A server of its own, its socket in the installation (removed with it).
        self.socket = os.path.join(d, ".tmux")
        door = " ".join(shlex.quote(a) for a in (
            "env", "-u", "PCBDAT", f"LINTEL_COM1={caller.slave_path}", "TERM=xterm",
            "SHELL=/bin/sh", "PS1=$ ", *faked_clock(faketime), os.path.abspath(BIN),
            "SCRAWL.CFG"))
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-s", "seat", "-c", d,
                  f"{door}; echo $? > .rc", config=True)

    def tmux(self, *args, config=False):
        pre = ["tmux", "-S", self.socket] + (["-f", "/dev/null"] if config else [])
        return subprocess.run(pre + list(args), capture_output=True, text=True, check=True).stdout

    def keys(self, *names):
        self.tmux("send-keys", "-t", "seat", *names)

    def type(self, text):
        self.keys("-l", text)

    def rows(self):
        """Rows 1 to 25 of the pane, trailing blanks dropped."""
        lines = self.tmux("capture-pane", "-p", "-t", "seat").split("\n")
        return [l.rstrip() for l in (lines + [""] * 25)[:25]]

    def blinking(self, n):
        """The columns (1-based) of row n whose cells blink."""
        line = self.tmux("capture-pane", "-e", "-p", "-t", "seat").split("\n")[n - 1]
        cols, col, blink = set(), 0, False
        for sgr, ch in re.findall(r"\x1b\[([0-9;]*)m|(.)", line):
            if not ch:
                for p in (sgr or "0").split(";"):
                    blink = True if p == "5" else False if p in ("0", "", "25") else blink
                continue
            col += 1
            if blink:
                cols.add(col)
        return cols

    def wait(self, check, what, timeout=5.0, pump=None):
        """Polls the pane until check(rows) holds; returns those rows."""
        end = time.monotonic() + timeout
        while True:
            if pump:
                pump.pump(0.02)
            rows = self.rows()
            if check(rows):
                return rows
            if time.monotonic() > end:
                raise AssertionError(f"pane never showed {what}:\n" + "\n".join(rows))
            time.sleep(0.03)

    def wait_text(self, needle, **kw):
        return self.wait(lambda rows: any(needle in r for r in rows), repr(needle), **kw)

    def exit_status(self, timeout=10.0, pump=None):
        path = os.path.join(self.d, ".rc")
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if pump:
                pump.pump(0.05)
            if os.path.exists(path) and read_bytes(path).strip():
                return int(read_bytes(path))
            time.sleep(0.05)
        raise AssertionError("the door did not end")

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        if os.path.exists(self.socket):
            os.remove(self.socket)


@contextlib.contextmanager
def open_seat(files, faketime="@2026-01-12 10:00:05"):
    """An installation with files, a caller on a pty and the door in a pane,
    up to the first pause of the visit. The door's clock starts at 10:00:05,
    so the half-minute refresh stays away from what a test reads and the
    minutes are known."""
    d = make_install(files)
    caller = Terminal("cp437")
    pane = Pane(d, caller, faketime)
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        pane.wait_text("HOME=Help", pump=caller)
        yield d, caller, pane
    finally:
        pane.close()
        caller.close()


@pytest.fixture
def seat():
    with open_seat({"DOOR.SYS": door_sys(),
                    "SCRAWL.CFG": b"DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n",
                    "SCRAWL.INI": b"sysop_shell = yes\r\n"}) as opened:
        yield opened


def cells(term):
    """Rows 1 to 23 of a caller's screen, each cell with its colours; a
    blank shows only its background, the terminal's default being black."""
    def look(c):
        bg = "black" if c.bg == "default" else c.bg
        return (" ", bg) if c.data == " " else (c.data, c.fg, bg, c.bold)
    buf = term.screen.buffer
    return [[look(buf[y][x]) for x in range(80)] for y in range(23)]


def status_row(left, col, middle, right):
    """A status row as captured: left from column 1, middle from column col,
    right from column 71."""
    return (left.ljust(col - 1) + middle).ljust(70) + right


def minutes_left(rows):
    return int(rows[24][70:73])


def minute_of(hh_mm):
    return int(hh_mm[:2]) * 60 + int(hh_mm[3:5])


def left_plus_clock(rows):
    """Minutes left plus the minute of day they were computed at: constant
    while only the clock moves, raised by every minute given back."""
    return (minutes_left(rows) + minute_of(rows[24][74:79])) % 1440


def test_status_lines_keys_and_the_drop_file_at_exit(seat):
    d, caller, pane = seat
    rows = pane.rows()
    # Row 24: node, connection and caller, the door name centred, minutes
    # used ending in column 73, the logon time from column 75. Row 25 says
    # "A" until the first status refresh after the ANSI probe.
    assert rows[23] == status_row("3 (19200) PAT CALLER", 31, "Wall Scrawls 2.0", "  0 10:00")
    assert rows[24] == status_row("A (12-01-26)  Sec(0)=30   Times On=12  Up:Dn=3:4",
                                  60, "HOME=Help", " 45 10:00")

    # The time keys show at once on row 25.
    for keys, left in ((["Up", "Up"], 55), (["Down"], 50)):
        for k in keys:
            pane.keys(k)
        pane.wait(lambda r: minutes_left(r) == left, f"{left} minutes left", timeout=2)
    assert pane.rows()[24].startswith("G ")         # the ANSI caller, found at start-up
    for key in ("Right", "Right", "Left"):
        pane.keys(key)
    pane.wait(lambda r: "Sec(0)=31 " in r[24], "level 31", timeout=2)

    # Home shows the legend and Home again puts the status back; each
    # switch shows its new mark in the legend at once.
    pane.keys("Home")
    pane.wait(lambda r: r[23] == LEGEND_24 and r[24] == LEGEND_25.format("N", "N", "N"), "legend")
    for key, marks in (("F3", "YNN"), ("F4", "YYN"), ("F7", "YYY")):
        pane.keys(key)
        pane.wait(lambda r: r[24] == LEGEND_25.format(*marks), f"{key} marks {marks}")
    pane.keys("Home")
    rows = pane.wait(lambda r: "HOME=Help" in r[24], "status after Home")
    # Alt-X and Alt-N belong to PCBoard files: for a DOOR.SYS caller they
    # only redraw the status lines as they were (so the legend goes, and
    # column 74 stays blank), and the pause they arrived in goes on.
    for key in ("M-x", "M-n"):
        pane.keys("Home")
        pane.wait(lambda r: r[23] == LEGEND_24, "legend")
        pane.keys(key)
        after = pane.wait(lambda r: "HOME=Help" in r[24], f"status after {key}")
        assert after[23:] == rows[23:]
    caller.pump(0.1)
    assert "Press <ENTER> to Continue" in caller.text()

    # F9 blanks the whole local screen; time keys still count meanwhile,
    # and F9 again brings the status lines back with the new figure.
    raw_before = caller.raw
    pane.keys("F9")
    pane.wait(lambda r: not any(r), "a blank pane")
    pane.keys("Up")
    time.sleep(0.2)
    assert not any(pane.rows())
    pane.keys("F9")
    rows = pane.wait(lambda r: "HOME=Help" in r[24], "status after F9")
    assert not any(rows[:23])                       # earlier output is not redrawn
    assert minutes_left(rows) == 55
    caller.pump(0.2)
    assert caller.raw == raw_before                 # the caller saw no change
    for shown in (b"HOME=Help", b"Sec(0)", b"Add Time", b"F10=Chat"):
        assert shown not in caller.raw              # status lines never reach the caller

    # F8 ends the door with the farewell; the drop file carries the changes.
    pane.keys("F8")
    caller.wait_for("Thank you for using")
    assert pane.exit_status(pump=caller) == 0
    lines = read_bytes(os.path.join(d, "DOOR.SYS")).split(b"\r\n")
    assert lines[5:9] == [b"Y", b"Y", b"Y", b"Y"]  # display, printer, page bell, alarm
    assert lines[14] == b"31"                       # security level
    assert lines[18] == b"55"                       # minutes left


def test_chat_and_shell_keep_the_callers_answer(seat):
    d, caller, pane = seat
    caller.send("\r")
    caller.wait_for("Would you like to add to the wall [Y/n]?")
    caller.send("Y")
    caller.wait_for(">--------1")
    caller.type("Hello")
    caller.wait_for(":Hello")
    pane.wait_text(":Hello")
    before_caller = cells(caller)
    before_pane = pane.rows()[:23]

    # F10: both sides type into the same line.
    pane.keys("F10")
    caller.wait_for("Sysop CHAT active at ")
    pane.type("Hi ")
    caller.wait_for("Hi ")
    caller.type("there")
    pane.wait(lambda r: r[2] == "Hi there", "the shared chat line", pump=caller)
    caller.wait_for("Hi there")
    pane.keys("Enter")
    pane.type("second")
    caller.wait_for("second")
    assert caller.row(4).startswith("second")
    # The caller's ESC is ignored: the chat goes on and takes the next key.
    caller.send("\x1b")
    caller.type("!")
    pane.wait(lambda r: r[3] == "second!", "the key after the caller's ESC", pump=caller)
    assert not any("CHAT ended" in r for r in pane.rows())
    # The sysop's ESC ends it, in the middle of a line.
    pane.keys("Escape")
    caller.wait_for("Sysop CHAT ended at ")
    caller.wait_for("Press <ENTER> to Continue")
    pane.wait_text("Sysop CHAT ended at ", pump=caller)
    caller.send("\r")
    # The caller's screen is replayed as it was and the answer goes on.
    caller.wait_for(":Hello")
    caller.pump(0.3)
    assert cells(caller) == before_caller
    pane.wait(lambda r: r[:23] == before_pane, "the replayed rows", pump=caller)
    caller.type(" world")
    caller.wait_for(":Hello world")

    # F5: a shell on the sysop's terminal; the caller waits and comes back.
    pane.keys("F5")
    caller.wait_for("Sysop has exited to DOS ...")
    pane.wait(lambda r: not any("HOME=Help" in x for x in r), "the shell", pump=caller)
    pane.type("echo SHELL_$((6*7))")
    pane.keys("Enter")
    pane.wait_text("SHELL_42", pump=caller)
    pane.type("exit")
    pane.keys("Enter")
    caller.wait_for("I'm back. Thanks for waiting!")
    caller.wait_for("Press <ENTER> to Continue")
    pane.wait_text("I'm back. Thanks for waiting!", pump=caller)
    pane.wait_text("HOME=Help", pump=caller)
    caller.send("\r")
    caller.wait_for(":Hello world")
    pane.wait_text(":Hello world", pump=caller)
    caller.type("!\r")
    caller.wait_for("Would you like to view the wall [Y/n]?")
    caller.send("n")
    caller.wait_for("Press <ENTER> to Continue")
    caller.send("\r")
    assert pane.exit_status(pump=caller) == 0
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")
    assert wall[9] == b"Hello world!"


def pcboard_files():
    """PCBOARD.SYS for node 7, its PCBOARD.DAT and USERS file (caller in
    record 2)."""
    def put(r, at, data):
        r[at:at + len(data)] = data

    def u16(v):
        return struct.pack("<H", v)

    sys_rec = bytearray(b" " * 128)
    put(sys_rec, 0, b"-1 0 0 0 -1YN38400 2400")       # flags, next, EC, graphics, speeds
    put(sys_rec, 23, u16(2) + b"PAT".ljust(15) + b"SECRET".ljust(12))
    put(sys_rec, 52, u16(8 * 60 + 15) + u16(0) + b"08:15" + u16(60) + u16(512) + b"1")
    put(sys_rec, 80, b" EN " + b"PAT CALLER".ljust(25) + u16(45) + bytes([7]))
    put(sys_rec, 125, b"1")
    user = bytearray(b" " * 400)
    put(user, 87, b"260112")
    put(user, 107, bytes([200]) + u16(1234) + bytes([24]) + u16(3) + u16(4))
    dat = [b"x"] * 130
    dat[28] = b"USERS"
    return {"PCBOARD.SYS": bytes(sys_rec), "PCBOARD.DAT": b"\r\n".join(dat) + b"\r\n",
            "USERS": bytes(400) + bytes(user),
            "SCRAWL.CFG": b"PCBOARD.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"}


def test_pcboard_status_legend_and_the_blinking_sysop_next_flag():
    with open_seat(pcboard_files()) as (d, caller, pane):
        rows = pane.rows()
        # Logged on at 08:15: 105 minutes used at 10:00.
        assert rows[23] == status_row("7 (2400E) PAT CALLER", 31, "Wall Scrawls 2.0", "105 08:15")
        assert rows[24] == status_row("A (01-12-26)  Sec(0)=200  Times On=1,234  Up:Dn=3:4",
                                      60, "HOME=Help", " 45 10:00")
        pane.keys("Home")
        pane.wait(lambda r: r[23] == "7 ALT-N = NEXT   ALT-X = DOS    \u2191 = Time+   "
                  "\u2193 = Time-   \u2192 = Level+   \u2190 = Level-", "the PCBoard legend")
        pane.keys("Home")
        pane.wait(lambda r: "HOME=Help" in r[24], "status after Home")
        # Alt-X sets the flag, Alt-X again clears it, Alt-N sets "N"; it
        # blinks in column 74.
        for key, flag in (("M-x", "X"), ("M-x", " "), ("M-n", "N")):
            pane.keys(key)
            pane.wait(lambda r: r[23][73] == flag, f"flag {flag!r} after {key}")
        assert pane.blinking(24) == {74}
        pane.keys("F8")
        caller.wait_for("Thank you for using")
        assert pane.exit_status(pump=caller) == 0
    rec = read_bytes(os.path.join(d, "PCBOARD.SYS"))
    assert rec[0:9] == b"-1 0 0 0N"                  # switches and the sysop-next flag


def test_chat_gives_its_minutes_back():
    # The clock starts at 10:00 and runs 60 times faster: a chat of a few
    # seconds lasts minutes, and never crosses midnight.
    with open_seat({"DOOR.SYS": door_sys(),
                    "SCRAWL.CFG": b"DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"},
                   faketime="@2026-01-12 10:00:00 x60") as (d, caller, pane):
        before = left_plus_clock(pane.rows())
        pane.keys("F10")
        caller.wait_for("Sysop CHAT active at ")
        began = minute_of(caller.row(1)[len("Sysop CHAT active at "):])
        # The half-minute refresh shows the minutes going while the two talk.
        pane.type("hold on")
        pane.wait(lambda r: (minute_of(r[24][74:79]) - began) % 1440 >= 3, "three minutes",
                  pump=caller)
        pane.keys("Escape")
        caller.wait_for("Sysop CHAT ended at ")
        row = next(r for r in caller.screen.display if "Sysop CHAT ended at " in r)
        ended = minute_of(row.split("ended at ")[1])
        after = pane.wait(lambda r: "HOME=Help" in r[24], "status after the chat")
        assert (ended - began) % 1440 >= 3
        assert (left_plus_clock(after) - before) % 1440 == (ended - began) % 1440
