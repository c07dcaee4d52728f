"""A sysop's terminal that nobody reads (an ssh session that died without
closing) never holds the door: the caller's visit goes on, a hang-up still
ends the door within a second, and the drop file is written back."""
import errno
import os
import time

from harness import Door, Terminal, make_install, read_bytes
from test_remote_visit import door_sys


def fill(path):
    """Writes to the terminal until it takes no more, as frames would pile
    up in front of a reader that is gone; returns the bytes it took."""
    fd = os.open(path, os.O_WRONLY | os.O_NONBLOCK | os.O_NOCTTY)
    total = 0
    try:
        while True:
            try:
                total += os.write(fd, b"x" * 4096)
            except BlockingIOError:
                return total
            except OSError as e:
                if e.errno == errno.EAGAIN:
                    return total
                raise
    finally:
        os.close(fd)


def test_a_stalled_sysop_terminal_never_holds_the_visit():
    d = make_install({"DOOR.SYS": door_sys(),
                      "SCRAWL.CFG": b"DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"})
    caller = Terminal("cp437")
    door = Door(["SCRAWL.CFG"], cwd=d, env={"LINTEL_COM1": caller.slave_path})
    try:
        # Nobody reads the sysop's terminal from here on; it is full already.
        assert fill(door.sysop.slave_path) > 0
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        caller.send("\r")
        caller.wait_for("Would you like to add to the wall [Y/n]?")
        caller.send("Y")
        caller.wait_for(">--------1")
        caller.type("Nobody watches the sysop seat\r")
        caller.wait_for("Would you like to view the wall [Y/n]?")
        caller.send("y")
        caller.wait_for("Nobody watches the sysop seat")
        os.truncate(os.path.join(d, "DOOR.SYS"), 0)
        caller.hang_up()                           # the caller drops the line
        t0 = time.monotonic()
        while door.proc.poll() is None and time.monotonic() - t0 < 5:
            time.sleep(0.01)
        took = time.monotonic() - t0
        assert door.proc.returncode == 0
        assert took < 1.0
    finally:
        door.close()
        caller.close()
    assert read_bytes(os.path.join(d, "DOOR.SYS")).split(b"\r\n")[0] == b"COM1:"
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")
    assert wall[9] == b"Nobody watches the sysop seat"
