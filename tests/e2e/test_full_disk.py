"""The door on a disk that refuses writes, as the built program meets it: a
full disk still gives the caller back to the host with the drop file
rewritten in place; a read-only one cannot, and says so on standard error
since LINTEL.ERR cannot take the line either. The installation sits on a
small tmpfs of its own (mounting one needs root; skipped without)."""
import os
import shutil
import subprocess

import pytest

from harness import Door, Terminal, make_install, read_bytes
from test_remote_visit import door_sys

PADDED = door_sys() + b" " * 400 + b"\r\n"     # blanks the write-back drops


@pytest.fixture
def disk():
    d = make_install()
    mnt = os.path.join(d, "DISK")
    os.mkdir(mnt)
    if os.geteuid() != 0 or subprocess.run(
            ["mount", "-t", "tmpfs", "-o", "size=1m", "scrawl", mnt]).returncode != 0:
        pytest.skip("cannot mount a tmpfs (needs root)")
    try:
        for name in os.listdir(d):
            if os.path.isfile(os.path.join(d, name)):
                shutil.copy(os.path.join(d, name), mnt)
        with open(os.path.join(mnt, "DOOR.SYS"), "wb") as f:
            f.write(PADDED)
        with open(os.path.join(mnt, "SCRAWL.CFG"), "wb") as f:
            f.write(b"DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n")
        yield mnt
    finally:
        subprocess.run(["umount", "-l", mnt])


def fill(mnt):
    fd = os.open(os.path.join(mnt, "FILLER"), os.O_WRONLY | os.O_CREAT)
    try:
        while True:
            os.write(fd, b"x" * 4096)
    except OSError:
        pass
    finally:
        os.close(fd)


def visit_saying_no(mnt):
    caller = Terminal("cp437")
    door = Door(["SCRAWL.CFG"], cwd=mnt, sysop=False, env={"LINTEL_COM1": caller.slave_path})
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        for key, then in (("\r", "add to the wall"), ("n", "view the wall"),
                          ("n", "Press <ENTER> to Continue")):
            caller.send(key)
            caller.wait_for(then)
        caller.send("\r")
        rc = door.wait(15, pump=[caller])
        return rc, door.proc.stderr.read().decode()
    finally:
        door.close()
        caller.close()


def test_a_full_disk_still_takes_the_drop_file_back(disk):
    fill(disk)
    rc, err = visit_saying_no(disk)
    assert rc == 0, err
    back = read_bytes(os.path.join(disk, "DOOR.SYS"))
    assert back.startswith(b"COM1:\r\n") and b"    " not in back
    assert not os.path.exists(os.path.join(disk, "LINTEL.ERR"))


def test_a_read_only_disk_reports_on_standard_error(disk):
    subprocess.run(["mount", "-o", "remount,ro", disk], check=True)
    rc, err = visit_saying_no(disk)
    assert rc == 1
    assert "Lintel: ERROR #  70 " in err
    assert read_bytes(os.path.join(disk, "DOOR.SYS")) == PADDED
    assert not os.path.exists(os.path.join(disk, "LINTEL.ERR"))
