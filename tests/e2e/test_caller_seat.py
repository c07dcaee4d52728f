"""The caller never sits at the sysop's seat. Each host set-up where a
terminal on the door's standard I/O carries the caller is played by a
stand-in doing what the host does: a pump that holds a pseudo-terminal's
master and relays it to the caller's socket (DOOR32.SYS comm type 0), and
a relayed pseudo-terminal beside the inherited socket itself (comm type
2); and LINTEL_COM1 naming the very pty that is standard I/O. Whatever
SCRAWL.INI says, the caller's keys are no sysop keys, and neither the
status lines nor the local screen reach the caller."""
import os
import pty
import select
import socket
import threading
import time

import pytest

from harness import Door, Terminal, make_install, read_bytes, to_the_line_entry
from test_door32 import SocketCaller, connect
from test_remote_visit import door_sys

CFG = b"DOOR32.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"
UP, F5, F8, F10, HOME = "\x1b[A", "\x1b[15~", "\x1b[19~", "\x1b[21~", "\x1b[1~"
# What only the sysop's seat shows: the status lines, the key legend, the
# alternate screen the local screen is drawn on.
SEAT_BYTES = (b"HOME=Help", b"Sec(0)", b"F10=Chat", b"\x1b[?1049h")


def door32(lines, end="\r\n"):
    return (end.join(lines) + end).encode()


# Comm type 0 and a handle that is the host's socket, line 9 in seconds.
WWIV = door32(["0", "4", "38400", "WWIV 5.9", "7", "Pat Caller", "Pat", "30", "15180",
               "1", "1"])
# Comm type 0 and handle -1, LF only.
SYNCHRONET = door32(["0", "-1", "38400", "Synchronet BBS for Linux  Version 3.22a", "7",
                     "Pat Caller", "Pat", "30", "239", "1", "1"], "\n")


class Relay:
    """The host's pump: a pseudo-terminal whose slave is the door's standard
    I/O, its master relayed to and from the host's side of the caller's
    socket. Like the hosts, it stops at the door's exit or the caller's
    hang-up, and closes the master."""

    def __init__(self, sock):
        self.master, self.slave = pty.openpty()
        self.sock = sock
        self.stopped = False
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        try:
            while not self.stopped:
                r, _, _ = select.select([self.master, self.sock], [], [], 0.05)
                if self.master in r:
                    data = os.read(self.master, 4096)
                    if not data:
                        break
                    self.sock.sendall(data)
                if self.sock in r:
                    data = self.sock.recv(4096)
                    if not data:
                        break
                    os.write(self.master, data)
        except OSError:
            pass
        os.close(self.master)

    def stop(self):
        self.stopped = True
        self.thread.join(2)


def stdio_pump(drop_file, ini):
    """WWIV's STDIO mode and Synchronet's Standard I/O: the door's standard
    I/O is a pty the host pumps to the caller's socket."""
    caller_sock, host_sock = connect()
    relay = Relay(host_sock)
    d = make_install({"DOOR32.SYS": drop_file, "SCRAWL.CFG": CFG, "SCRAWL.INI": ini})
    door = Door(["SCRAWL.CFG"], cwd=d, sysop=False, stdio_line=relay,
                env={"SHELL": "/bin/sh"})
    os.close(relay.slave)
    return d, SocketCaller(caller_sock), door, relay


def socket_beside_pty(ini):
    """Magicka's stdio = true: the socket inherited and named by DOOR32.SYS
    (comm type 2), and a pty on standard I/O that the host relays from the
    same socket, so each key reaches the door by one path or the other."""
    caller_sock, host_sock = connect()
    relay = Relay(host_sock)
    fd = host_sock.fileno()
    d = make_install({"SCRAWL.CFG": CFG, "SCRAWL.INI": ini,
                      "DOOR32.SYS": door32(["2", str(fd), "38400", "Magicka BBS", "7",
                                            "Pat Caller", "Pat", "30", "45", "1", "1"])})
    door = Door(["SCRAWL.CFG"], cwd=d, sysop=False, stdio_line=relay, pass_fds=(fd,),
                env={"SHELL": "/bin/sh"})
    os.close(relay.slave)
    return d, SocketCaller(caller_sock), door, relay


def com1_names_stdio(ini):
    """LINTEL_COM1 naming, by its path, the pty that is also standard I/O:
    the line itself, not a seat beside it."""
    caller_sock, host_sock = connect()
    relay = Relay(host_sock)
    d = make_install({"DOOR.SYS": door_sys(), "SCRAWL.INI": ini,
                      "SCRAWL.CFG": b"DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"})
    door = Door(["SCRAWL.CFG"], cwd=d, sysop=False, stdio_line=relay,
                env={"SHELL": "/bin/sh", "LINTEL_COM1": os.ttyname(relay.slave)})
    os.close(relay.slave)
    return d, SocketCaller(caller_sock), door, relay


SETUPS = {
    "wwiv-chain-door32": lambda ini: stdio_pump(WWIV, ini),
    "synchronet-standard-door32": lambda ini: stdio_pump(SYNCHRONET, ini),
    "magicka-stdio-door32": socket_beside_pty,
    "com1-names-stdio": com1_names_stdio,
}
SHELL_ON = b"sysop_shell = yes\r\n"


def close_all(caller, door, relay):
    door.close()
    relay.stop()
    caller.close()


@pytest.mark.parametrize("setup", SETUPS)
def test_the_callers_sysop_keys_do_nothing_and_the_visit_is_whole(setup):
    d, caller, door, relay = SETUPS[setup](SHELL_ON)
    try:
        to_the_line_entry(caller)
        # The keys that gave the caller time, the legend, a chat, the end
        # of the door and a root shell.
        for key in [UP] * 5 + [HOME, F10, F8, F5]:
            caller.send(key)
            caller.pump(0.1)
        caller.type("touch RAN; exit\r")
        caller.wait_for("Would you like to view the wall [Y/n]?")
        caller.send("y")
        caller.wait_for("touch RAN; exit")
        caller.send("\r")
        caller.wait_for("Press <ENTER> to Continue")
        caller.send("\r")
        assert door.wait(pump=[caller]) == 0
    finally:
        close_all(caller, door, relay)
    assert not os.path.exists(os.path.join(d, "RAN"))
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")
    assert wall[9].endswith(b"touch RAN; exit")  # what the caller typed, stored
    for shown in SEAT_BYTES:
        assert shown not in caller.raw, shown
    assert "Thank you for using" in caller.text()


@pytest.mark.parametrize("setup", SETUPS)
def test_a_hang_up_ends_the_door_within_a_second(setup):
    d, caller, door, relay = SETUPS[setup](b"")
    wall_before = read_bytes(os.path.join(d, "SCRAWL.DTA"))
    try:
        to_the_line_entry(caller)
        caller.type("Never sent")
        caller.pump(0.2)
        caller.sock.shutdown(socket.SHUT_RDWR)
        hung_up = time.monotonic()
        assert door.wait(timeout=5) == 0
        assert time.monotonic() - hung_up < 1.0
    finally:
        close_all(caller, door, relay)
    assert read_bytes(os.path.join(d, "SCRAWL.DTA")) == wall_before


def test_local_type_with_stdio_named_is_a_remote_visit():
    # The guide's entry before: LINTEL_COM1=stdio beside comm type 0.
    d = make_install({"DOOR32.SYS": WWIV, "SCRAWL.CFG": CFG})
    caller = Terminal("cp437")
    door = Door(["SCRAWL.CFG"], cwd=d, sysop=False, stdio_line=caller,
                env={"LINTEL_COM1": "stdio"})
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        for key in ("\r", "n", "n", "\r"):
            caller.send(key)
            caller.pump(0.3)
        assert door.wait(pump=[caller]) == 0
        for shown in SEAT_BYTES:
            assert shown not in caller.raw, shown
    finally:
        door.close()
        caller.close()
