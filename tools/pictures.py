#!/usr/bin/env python3
"""Draws the README's pictures from the door's own output.

A real visit runs on a pseudo-terminal, a caller's ANSI terminal on COM1,
with the sysop's terminal a tmux pane. At each step the screen the door
drew there (rendered by pyte, a terminal emulator, or by tmux) is
written as an 80-column ANSI file in code page 437 and drawn by ansilove
in the PC's own font. The bulletins the visit wrote are previewed the same
way; BULLR.BLT, a RIPscrip screen, is drawn with PIL. The web page is
shown by headless Chromium, once light and once dark.

    tools/pictures.sh        (installs what it needs, builds, runs this)
    tools/pictures.py BIN OUT
"""
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
os.environ.setdefault("SCRAWL_SOURCE_DIR", os.path.join(HERE, ".."))

import pyte  # noqa: E402

import browser  # noqa: E402
import rip_preview  # noqa: E402
from harness import FAKETIME_LIB, Terminal, make_install  # noqa: E402

ESC = b"\x1b"
NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
# The 16 colours of a VGA text screen, in ANSI order: 0-7 normal, 8-15 bright.
VGA = [(0, 0, 0), (170, 0, 0), (0, 170, 0), (170, 85, 0), (0, 0, 170), (170, 0, 170),
       (0, 170, 170), (170, 170, 170), (85, 85, 85), (255, 85, 85), (85, 255, 85),
       (255, 255, 85), (85, 85, 255), (255, 85, 255), (85, 255, 255), (255, 255, 255)]
BIN = None  # the door program, from the command line
# The door's clock, so the status lines show the same times at every run.
CLOCK = "@2026-01-12 21:15:05"
LINE = "Spray-painted at the @Brick House@ - see you on the ^wall^ next week!"


def colour(name, default, bold):
    """A pyte colour as a VGA colour number (0-15)."""
    if name == "default":
        n = default
    elif name in NAMES:
        n = NAMES.index(name)
    else:  # six hex digits: the nearest of the sixteen
        rgb = tuple(int(name[i:i + 2], 16) for i in (0, 2, 4))
        return min(range(16), key=lambda k: sum((a - b) ** 2 for a, b in zip(VGA[k], rgb)))
    return n + 8 if bold and n < 8 else n


def screen_as_ansi(screen, rows):
    """The first rows of a pyte screen as an ANSI file in code page 437."""
    out = b""
    for r in range(rows):
        out += ESC + b"[%d;1H" % (r + 1)
        line = screen.buffer[r]
        last = None
        for c in range(screen.columns):
            ch = line[c]
            fg = colour(ch.fg, 7, ch.bold)
            bg = colour(ch.bg, 0, False) % 8
            if ch.reverse:
                fg, bg = bg, fg % 8
            if (fg, bg) != last:
                out += ESC + b"[0;%s3%d;4%dm" % (b"1;" if fg > 7 else b"", fg % 8, bg)
                last = (fg, bg)
            out += ch.data.encode("cp437", errors="replace")[:1] or b" "
    return out


def draw(ansi, png):
    """ansilove draws an ANSI file in the PC's 8 x 16 font."""
    src = png[:-4] + ".ans"
    with open(src, "wb") as f:
        f.write(ansi)
    subprocess.run(["ansilove", "-q", "-o", png, src], check=True)
    os.remove(src)
    print("wrote", png)


def snapshot(screen, out, name, rows=25):
    draw(screen_as_ansi(screen, rows), os.path.join(out, name + ".png"))


def exact_brights(m):
    """An SGR sequence with 90-97 written as 38;2;R;G;B of the VGA colour."""
    params = []
    for p in m.group(1).split(";"):
        if p.isdigit() and 90 <= int(p) <= 97:
            params.append("38;2;%d;%d;%d" % VGA[8 + int(p) - 90])
        else:
            params.append(p)
    return "\x1b[" + ";".join(params) + "m"


class Seat:
    """The sysop's terminal: the door in an 80 x 25 tmux pane."""

    def __init__(self, d, caller):
        self.socket = os.path.join(d, ".tmux")
        env = ["TERM=xterm", f"LINTEL_COM1={caller.slave_path}", f"LD_PRELOAD={FAKETIME_LIB}",
               f"FAKETIME={CLOCK}", "FAKETIME_DONT_RESET=1", "FAKETIME_NO_CACHE=1"]
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-s", "seat",
                  "-c", d, "env", *env, BIN, "SCRAWL.CFG")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket, *args], check=True,
                              capture_output=True).stdout.decode()

    def screen(self):
        """The pane as tmux shows it, redrawn in a pyte screen. tmux's bright
        colours (90-97) go as exact colours: pyte would take them for bold,
        and the bold would stay on for the colours after them."""
        rows = self.tmux("capture-pane", "-e", "-p", "-t", "seat").split("\n")
        rows = [re.sub(r"\x1b\[([0-9;]*)m", exact_brights, row) for row in rows]
        screen = pyte.Screen(80, 25)
        stream = pyte.Stream(screen)
        for r, row in enumerate(rows[:25]):
            stream.feed(f"\x1b[{r + 1};1H\x1b[0m" + row)
        return screen

    def wait_for(self, needle, caller, timeout=10.0):
        end = time.monotonic() + timeout
        while needle not in "\n".join(self.screen().display):
            if time.monotonic() > end:
                raise AssertionError(f"{needle!r} never showed on the sysop's screen")
            caller.pump(0.05)

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)


def visit(out):
    """A remote ANSI caller adds a line and views the wall, the sysop watching."""
    d = make_install()
    caller = Terminal("cp437")
    seat = Seat(d, caller)
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        seat.wait_for("HOME=Help", caller)
        snapshot(caller.screen, out, "caller-opening")
        caller.send("\r")
        caller.wait_for("Would you like to add to the wall [Y/n]?")
        snapshot(caller.screen, out, "caller-question")
        caller.send("y")
        caller.wait_for(">--------1")
        caller.type(LINE)
        caller.wait_for(LINE[-10:])
        seat.wait_for(LINE[-10:], caller)
        snapshot(caller.screen, out, "caller-entry")
        snapshot(seat.screen(), out, "sysop-seat")
        caller.send("\r")
        caller.wait_for("Would you like to view the wall [Y/n]?")
        caller.send("y")
        caller.wait_for("see you on the wall")
        caller.pump(0.3)
        snapshot(caller.screen, out, "caller-wall")
        caller.send("\r")
        caller.wait_for("Press <ENTER> to Continue")
        caller.send("\r")
        caller.wait_for("reloads.")
        return d
    finally:
        seat.close()
        caller.close()


def host_text(data):
    """A bulletin as the host shows it: its @CLS@ and @PAUSE@ done."""
    return data.replace(b"@CLS@\r\n", b"").replace(b"@CLS@", b"").replace(b"@PAUSE@\r\n", b"")


def at_codes_as_ansi(data):
    """@XY@ colour codes (background X, foreground Y, hex) as ANSI colours."""
    pc_to_ansi = [0, 4, 2, 6, 1, 5, 3, 7]

    def sgr(m):
        bg, fg = int(m.group(1), 16), int(m.group(2), 16)
        bold = b"1;" if fg > 7 else b""
        return ESC + b"[0;%s3%d;4%dm" % (bold, pc_to_ansi[fg % 8], pc_to_ansi[bg % 8])
    return re.sub(rb"@([0-9A-Fa-f])([0-9A-Fa-f])@", sgr, data)


def bulletin(data, out, name):
    """A text bulletin drawn as an 80-column terminal shows it."""
    rows = data.count(b"\n") + 1
    screen = pyte.Screen(80, rows)
    pyte.Stream(screen).feed(data.decode("cp437"))
    snapshot_rows = max(r + 1 for r in range(rows) if screen.display[r].strip())
    draw(screen_as_ansi(screen, snapshot_rows), os.path.join(out, name + ".png"))


def bulletins(d, out):
    def read(name):
        with open(os.path.join(d, name), "rb") as f:
            return f.read()
    bulletin(host_text(read("BULLG.BLT")), out, "bulletin-ansi")
    bulletin(host_text(read("BULL.BLT")), out, "bulletin-plain")
    bulletin(at_codes_as_ansi(host_text(read("BULL@.BLT"))), out, "bulletin-at")
    rip_preview.render(read("BULLR.BLT"), os.path.join(out, "bulletin-rip.png"))
    print("wrote", os.path.join(out, "bulletin-rip.png"))


def web(d, out):
    """The wall's web page as a browser shows it, light and dark, written
    by --web after the visit (its time fixed, so the pictures stay put)."""
    with open(os.path.join(d, "SCRAWL.INI"), "ab") as f:
        f.write(b"web_page = wall.html\r\n")
    os.utime(os.path.join(d, "SCRAWL.DTA"), (1768252505, 1768252505))  # 2026-01-12T21:15:05Z
    subprocess.run([BIN, "--web", "SCRAWL.CFG"], cwd=d, check=True, capture_output=True)
    for name, dark in (("web-light", False), ("web-dark", True)):
        png = os.path.join(out, name + ".png")
        browser.screenshot(os.path.join(d, "wall.html"), png, dark=dark, width=720, height=470)
        print("wrote", png)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    global BIN
    BIN = os.path.abspath(argv[1])
    out = os.path.abspath(argv[2])
    os.makedirs(out, exist_ok=True)
    d = visit(out)
    bulletins(d, out)
    web(d, out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
