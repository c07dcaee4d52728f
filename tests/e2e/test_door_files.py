"""The door's own files as a careless sysop or a hostile caller may leave
them: only regular files are opened as files (a FIFO, a device or a
directory is a missing file, at once), a symbolic link at SCRAWL.LCK never
creates its target, a linked SCRAWL.DTA still shares one wall, and the
temporary files of a killed node go with the next add."""
import os
import stat
import time

import pytest

from harness import Door, Terminal, make_install, read_bytes
from test_remote_visit import door_sys

CFG = b"DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"
NOT_FILES = ["fifo", "device", "directory"]


def install():
    return make_install({"DOOR.SYS": door_sys(), "SCRAWL.CFG": CFG})


def put_not_a_file(path, kind):
    if os.path.lexists(path):
        os.remove(path)
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "device":
        # A node of the test's own with the zero device's numbers: a fault
        # that replaced it would not touch the machine's /dev/zero.
        try:
            os.mknod(path, stat.S_IFCHR | 0o666, os.makedev(1, 5))
        except PermissionError:
            pytest.skip("only root makes a device node")
    else:
        os.mkdir(path)


def visit(d, line="a line for the wall", cwd=None, timeout=15):
    """A remote caller adds line (None: answers no) and leaves; returns the
    exit status and what the caller's screen showed."""
    caller = Terminal("cp437")
    door = Door(["SCRAWL.CFG"], cwd=cwd or d, sysop=False,
                env={"LINTEL_COM1": caller.slave_path})
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=timeout)
        caller.send("\r")
        caller.wait_for("Would you like to add to the wall [Y/n]?")
        if line is None:
            caller.send("n")
        else:
            caller.send("Y")
            end = time.monotonic() + 10
            while ">--------1" not in caller.text() and door.proc.poll() is None:
                assert time.monotonic() < end, caller.text()
                caller.pump(0.05)
            if door.proc.poll() is None:
                caller.type(line + "\r")
        for _ in range(3):                       # view question, pauses
            caller.pump(0.3)
            if door.proc.poll() is not None:
                break
            caller.send("n" if "view the wall" in caller.text() else "\r")
        rc = door.wait(timeout, pump=[caller])
        return rc, caller.text()
    finally:
        door.close()
        caller.close()


@pytest.mark.parametrize("kind", NOT_FILES)
def test_a_wall_file_that_is_not_a_file_is_missing(kind):
    d = install()
    put_not_a_file(os.path.join(d, "SCRAWL.DTA"), kind)
    t0 = time.monotonic()
    rc, screen = visit(d)
    assert rc == 1 and time.monotonic() - t0 < 10   # a wall that cannot be read
    assert "Thank you for using" in screen       # through the wall's error handler
    assert not os.path.isfile(os.path.join(d, "BULL.BLT"))
    what = {"fifo": b"is a FIFO", "device": b"is a device", "directory": b"is a directory"}[kind]
    log = read_bytes(os.path.join(d, "LINTEL.ERR"))
    assert os.path.join(os.path.realpath(d), "SCRAWL.DTA").encode() + b": " + what in log, log


@pytest.mark.parametrize("kind", NOT_FILES)
def test_a_configuration_that_is_not_a_file_is_missing(kind):
    missing = install()
    os.remove(os.path.join(missing, "SCRAWL.CFG"))
    d = install()
    put_not_a_file(os.path.join(d, "SCRAWL.CFG"), kind)
    results = []
    for where in (missing, d):
        door = Door(["SCRAWL.CFG"], cwd=where, sysop=False)
        try:
            results.append(door.wait(10))
            results.append(read_bytes(os.path.join(where, "LINTEL.ERR")).split(b" ON ")[0])
        finally:
            door.close()
    assert results[:2] == results[2:]
    assert b"ERROR #  53 " in results[1]


@pytest.mark.parametrize("kind", NOT_FILES)
def test_a_display_file_that_is_not_a_file_is_not_found(kind):
    d = install()
    put_not_a_file(os.path.join(d, "MAIN.ANS"), kind)
    caller = Terminal("cp437")
    door = Door(["SCRAWL.CFG"], cwd=d, sysop=False, env={"LINTEL_COM1": caller.slave_path})
    try:
        caller.wait_for("File not found!", timeout=15)
        caller.wait_for("Press <ENTER> to Continue")
    finally:
        door.close()
        caller.close()


def test_a_dangling_link_at_the_lock_file_creates_nothing():
    d = install()
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA"))
    target = os.path.join(d, "created-through-the-link")
    os.symlink(target, os.path.join(d, "SCRAWL.LCK"))
    rc, screen = visit(d)
    assert rc == 1 and "Your line could not be added to the wall." in screen
    assert "Thank you for using" in screen
    assert not os.path.lexists(target)
    assert read_bytes(os.path.join(d, "SCRAWL.DTA")) == wall


def test_a_linked_wall_is_shared_and_locked_beside_the_real_file():
    d = install()
    node = os.path.join(d, "NODE2")
    os.mkdir(node)
    for name in ("DOOR.SYS", "SCRAWL.CFG", "MAIN.ANS", "ASK1.ANS", "ASK2.ANS", "ENTER.ANS",
                 "GOODBYE.ANS"):
        os.symlink(os.path.join(d, name), os.path.join(node, name))
    os.symlink(os.path.join(d, "SCRAWL.DTA"), os.path.join(node, "SCRAWL.DTA"))
    rc, _ = visit(d, line="from the linked node", cwd=node)
    assert rc == 0
    assert read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")[9] == b"from the linked node"
    assert os.path.isfile(os.path.join(d, "SCRAWL.LCK"))
    assert not os.path.lexists(os.path.join(node, "SCRAWL.LCK"))


def test_the_next_add_removes_old_leftovers_of_killed_nodes():
    d = install()
    old = [".SCRAWL.DTA.k1ll3d", ".BULLR.BLT.x9Y8z7", ".DOOR.SYS.aB3dE5"]
    young = [".BULL.BLT.n0wr1t"]
    other = ["notes.txt", ".SCRAWL.DTA.toolong1"]
    for name in old + young + other:
        with open(os.path.join(d, name), "wb") as f:
            f.write(b"half a wall")
    ten_minutes_ago = time.time() - 600
    for name in old + other:
        os.utime(os.path.join(d, name), (ten_minutes_ago, ten_minutes_ago))
    rc, _ = visit(d)
    assert rc == 0
    left = set(os.listdir(d))
    assert not left & set(old)
    assert set(young + other) <= left
