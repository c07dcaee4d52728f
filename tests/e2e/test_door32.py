"""DOOR32.SYS and the caller's telnet socket: the test accepts the caller's
TCP connection and hands the accepted socket to the door as a host does,
with DOOR32.SYS naming it; and a visit through Debian's telnet client, by
way of socat's TCP listener running a small host script."""
import os
import shutil
import socket
import subprocess
import time

import pytest

from harness import BIN, Door, Terminal, leave_without_a_line, make_install, read_bytes

IAC, WILL, DO, SB, SE = 0xFF, 0xFB, 0xFD, 0xFA, 0xF0
NAWS, ECHO, SGA = 31, 1, 3


def door32_sys(handle, comm_type=2, emulation=1, node=3, minutes=45, host="Test Host 1.0"):
    lines = [str(comm_type), str(handle), "115200", host, "42", "Pat Caller",
             "Patty", "30", str(minutes), str(emulation), str(node)]
    return ("\r\n".join(lines) + "\r\n").encode()


class SocketCaller(Terminal):
    """A caller on a TCP connection: what arrives is taken out of telnet
    (the door doubles 0xFF and starts no negotiation) and rendered."""

    def __init__(self, sock):
        super().__init__("cp437", answer_probe=False)
        os.close(self.master)
        os.close(self.slave)
        self.sock = sock
        self.master = self.slave = sock.fileno()
        self.wire = b""

    def pump(self, timeout=0.05):
        before = len(self.raw)
        got = super().pump(timeout)
        if got:
            self.wire += self.raw[before:]
        return got

    def untelnet(self):
        return self.wire.replace(b"\xff\xff", b"\xff")

    def close(self):
        self.sock.close()


def connect():
    """The host's listener and the caller's connection: (caller, accepted)."""
    listener = socket.create_server(("127.0.0.1", 0))
    caller = socket.create_connection(listener.getsockname())
    accepted, _ = listener.accept()
    listener.close()
    return caller, accepted


def start_over_socket(extra_files=None, **door32):
    caller_sock, accepted = connect()
    d = make_install(extra_files)
    node = os.path.join(d, "node3")
    os.mkdir(node)
    with open(os.path.join(node, "DOOR32.SYS"), "wb") as f:
        f.write(door32_sys(accepted.fileno(), **door32))
    # One configuration for every node: line 1 names no node's drop file.
    with open(os.path.join(d, "SCRAWL.CFG"), "wb") as f:
        f.write(b"UNUSED.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n")
    door = Door(["SCRAWL.CFG", os.path.join(node, "door32.sys")], cwd=d, sysop=False,
                pass_fds=(accepted.fileno(),))
    accepted.close()  # the door holds the caller now, as under a host
    return d, SocketCaller(caller_sock), door


def test_a_visit_over_the_telnet_socket():
    art = b"\x1b[2J\x1b[1;1HA brick \xdb and a \xff once\r\n"
    d, caller, door = start_over_socket({"MAIN.ANS": art})
    wall_before = read_bytes(os.path.join(d, "SCRAWL.DTA"))
    try:
        # A client's negotiation, split inside its commands.
        caller.send(bytes([IAC, WILL, NAWS, IAC, SB]))
        caller.send(bytes([NAWS, 0, 80, 0, 25, IAC, SE, IAC]))
        caller.send(bytes([DO, ECHO]))
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        # DOOR32.SYS said ANSI: no ANSI probe, only the UTF-8 question
        assert b" \x1b[6n" not in caller.wire
        assert b"and a \xff\xff once" in caller.wire  # 0xFF doubled on the wire
        assert caller.untelnet().count(b"\xff") == 1
        caller.send(b"\r\x00")  # ENTER as CR NUL
        caller.wait_for("Would you like to add to the wall [Y/n]?")
        caller.send(b"Y")
        caller.wait_for(">--------1")
        caller.send(b"Over the \xff\xffwire")  # IAC IAC: a 0xFF the entry refuses
        caller.send(bytes([IAC, DO, SGA]) + b" today\r\n")  # ENTER as CR LF
        caller.wait_for("Would you like to view the wall [Y/n]?")
        caller.send(b"n")
        caller.wait_for("Press <ENTER> to Continue")
        caller.send(b"\r\x00")
        assert door.wait(pump=[caller]) == 0
    finally:
        door.close()
        caller.close()
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA"))
    assert wall != wall_before
    assert b"Over the wire today\r\n" in wall
    assert b"\x00" not in wall and b"\xff" not in wall
    # DOOR32.SYS is the host's: never written back.
    assert read_bytes(os.path.join(d, "node3", "DOOR32.SYS")).startswith(b"2\r\n")


def test_synchronets_socket_carries_each_byte_as_it_is():
    # Synchronet's DOOR32.SYS socket is its own relay, which has decoded
    # telnet already and doubles 0xFF itself: the far side here is that
    # relay, and the door sends and reads the bytes as they are.
    art = b"\x1b[2J\x1b[1;1HA \xff once\r\n"
    d, caller, door = start_over_socket({"MAIN.ANS": art},
                                        host="Synchronet BBS for Linux  Version 3.22a")
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        assert b"A \xff once" in caller.wire
        assert caller.wire.count(b"\xff") == 1
        caller.send(b"\r")
        caller.wait_for("Would you like to add to the wall [Y/n]?")
        caller.send(b"\xffY")  # the key after a caller's 0xFF counts
        caller.wait_for(">--------1")
        caller.send(b"As it is\r")
        caller.wait_for("Would you like to view the wall [Y/n]?")
        caller.send(b"n")
        caller.wait_for("Press <ENTER> to Continue")
        caller.send(b"\r")
        assert door.wait(pump=[caller]) == 0
    finally:
        door.close()
        caller.close()
    assert b"As it is\r\n" in read_bytes(os.path.join(d, "SCRAWL.DTA"))


def test_closing_the_socket_ends_the_door_within_a_second():
    d, caller, door = start_over_socket()
    wall_before = read_bytes(os.path.join(d, "SCRAWL.DTA"))
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        caller.send(b"\r\n")
        caller.wait_for("Would you like to add to the wall [Y/n]?")
        caller.send(b"Y")
        caller.wait_for(">--------1")
        caller.send(b"Never sent")
        time.sleep(0.2)
        caller.sock.shutdown(socket.SHUT_RDWR)
        caller.sock.close()
        hung_up = time.monotonic()
        assert door.wait(timeout=5) == 0
        assert time.monotonic() - hung_up < 1.0
    finally:
        door.close()
    assert read_bytes(os.path.join(d, "SCRAWL.DTA")) == wall_before


HOST_SCRIPT = """#!/bin/sh
# A host in a few lines: says it will echo and suppress go-ahead, as a
# telnet server does, writes DOOR32.SYS naming the socket, starts the door.
printf '\\377\\373\\001\\377\\373\\003'
exec 3<&0
printf '2\\r\\n3\\r\\n115200\\r\\nsocat host\\r\\n7\\r\\nTelnet Caller\\r\\nTC\\r\\n20\\r\\n30\\r\\n1\\r\\n1\\r\\n' > DOOR32.SYS
exec {bin} SCRAWL.CFG DOOR32.SYS </dev/null >/dev/null 2>door.err
"""


@pytest.mark.skipif(not (shutil.which("telnet") and shutil.which("socat")),
                    reason="needs Debian's telnet and socat (tools/setup.sh installs them)")
def test_a_visit_through_the_telnet_client():
    d = make_install({"SCRAWL.CFG": b"DOOR32.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"})
    script = os.path.join(d, "host.sh")
    with open(script, "w") as f:
        f.write(HOST_SCRIPT.format(bin=os.path.abspath(BIN)))
    os.chmod(script, 0o755)
    with socket.create_server(("127.0.0.1", 0)) as free:
        port = free.getsockname()[1]
    host = subprocess.Popen(
        ["socat", "-d", "-d", f"TCP-LISTEN:{port},bind=127.0.0.1,reuseaddr",
         f"SYSTEM:{script},nofork"],
        cwd=d, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    caller = Terminal("cp437", answer_probe=False, raw=False)
    client = None
    try:
        for line in host.stderr:  # socat says when it listens
            if b"listening on" in line:
                break
        client = subprocess.Popen(["telnet", "127.0.0.1", str(port)], stdin=caller.slave,
                                  stdout=caller.slave, stderr=caller.slave,
                                  start_new_session=True)
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        caller.send("\r")
        caller.wait_for("Would you like to add to the wall [Y/n]?")
        caller.send("Y")
        caller.wait_for(">--------1")
        caller.type("From a telnet clientt")
        caller.send("\x7f")  # the client's Backspace is DEL
        caller.send("\r")
        caller.wait_for("Would you like to view the wall [Y/n]?")
        caller.send("y")
        caller.wait_for("From a telnet client")
        caller.send("\r")
        caller.wait_for("Press <ENTER> to Continue")
        caller.send("\r")
        host.wait(timeout=15)
    finally:
        for p in (client, host):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        caller.close()
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA"))
    assert b"From a telnet client\r\n" in wall


def test_a_handle_of_minus_one_is_standard_io():
    # As ENiGMA's DOOR32.SYS: the caller on the door's standard I/O, which
    # is a terminal, and no LINTEL_COM1 saying so.
    d = make_install({"DOOR32.SYS": door32_sys(-1),
                      "SCRAWL.CFG": b"DOOR32.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"})
    caller = Terminal("cp437", answer_probe=False)
    door = Door(["SCRAWL.CFG"], cwd=d, sysop=False, stdio_line=caller)
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        # The sysop's screen never reached the caller: no status lines.
        assert "HOME=Help" not in caller.text()
        leave_without_a_line(caller)
        assert door.wait(pump=[caller]) == 0
        assert "HOME=Help" not in caller.text()  # nor the last sysop screen at exit
    finally:
        door.close()
        caller.close()


CONFIG_DOOR32 = b"DOOR32.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"


@pytest.mark.parametrize("files,env", [
    ({"DOOR32.SYS": door32_sys(-1), "SCRAWL.CFG": CONFIG_DOOR32}, {}),
    ({"DOOR32.SYS": door32_sys(0), "SCRAWL.CFG": CONFIG_DOOR32}, {}),
    ({"DOOR32.SYS": door32_sys(0, comm_type=0), "SCRAWL.CFG": CONFIG_DOOR32},
     {"LINTEL_COM1": "stdio"}),
    ({}, {"LINTEL_COM1": "stdio"}),  # the sample's DOOR.SYS
], ids=["door32-handle-minus-1", "door32-handle-0", "door32-local-under-stdio", "door.sys-stdio"])
def test_the_callers_first_bytes_are_the_doors_own(files, env):
    # The caller on a terminal as standard I/O, however the door learns it:
    # nothing of the local screen (its alternate screen, colours, cursor)
    # goes before the door's own clear screen.
    d = make_install(files)
    caller = Terminal("cp437")
    door = Door(["SCRAWL.CFG"], cwd=d, sysop=False, stdio_line=caller, env=env)
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        assert caller.raw.startswith((b"\x0c", b"\x1b[1;37;40m\x1b[2J")), caller.raw[:40]
        assert b"\x1b[?1049" not in caller.raw
    finally:
        door.close()
        caller.close()
