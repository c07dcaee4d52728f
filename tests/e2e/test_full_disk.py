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

DROP = door_sys()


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
            f.write(DROP)
        day_back = os.stat(mnt).st_mtime - 86400
        os.utime(os.path.join(mnt, "DOOR.SYS"), (day_back, day_back))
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
    before = os.stat(os.path.join(disk, "DOOR.SYS"))
    fill(disk)
    rc, err = visit_saying_no(disk)
    assert rc == 0, err
    after = os.stat(os.path.join(disk, "DOOR.SYS"))
    assert after.st_ino == before.st_ino and after.st_mtime > before.st_mtime  # in place
    back = read_bytes(os.path.join(disk, "DOOR.SYS")).split(b"\r\n")
    assert back[0] == b"COM1:" and int(back[18]) in (44, 45)
    assert not os.path.exists(os.path.join(disk, "LINTEL.ERR"))


def test_a_read_only_disk_reports_on_standard_error(disk):
    subprocess.run(["mount", "-o", "remount,ro", disk], check=True)
    rc, err = visit_saying_no(disk)
    assert rc == 1
    assert err.startswith("scrawl: ") and err.rstrip().endswith(" (error 70)"), err
    assert read_bytes(os.path.join(disk, "DOOR.SYS")) == DROP
    assert not os.path.exists(os.path.join(disk, "LINTEL.ERR"))
