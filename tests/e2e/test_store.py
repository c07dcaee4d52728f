"""How the wall is kept, as the built door meets a sysop's set-ups: an
installation the door's user may not write (the caller is told, the sysop
learns why, the status is 1), a tosser that holds the message base while
two callers add (both lines go on the wall at once, both posts reach the
base once it lets go, each once), and a crowd on storage whose every flush
is slow (no line lost)."""
import fcntl
import os
import shutil
import subprocess
import tempfile
import time

import pytest

from harness import (BIN, Door, Terminal, add_refused_line, make_install, read_bytes,
                     to_the_line_entry)
from test_many_nodes import install as nodes_install, run_nodes, wall_of, expect_bulletins_show
from test_remote_visit import door_sys

CFG = b"DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"
NOT_ADDED = "Your line could not be added to the wall."
SLOW_SYNC = os.path.join(os.environ.get("SCRAWL_BUILD_DIR", ""), "libscrawl_slow_sync.so")


def leave(door, caller):
    """Answers the view question no and the farewell's pause; the status."""
    caller.wait_for("view the wall", timeout=15)
    caller.send("n")
    caller.wait_for("Press <ENTER> to Continue")
    caller.send("\r")
    return door.wait(15, pump=[caller])


def test_an_installation_the_door_may_not_write_tells_the_caller_and_the_sysop():
    if os.geteuid() != 0:
        pytest.skip("needs root to run the door as nobody")
    d = make_install({"DOOR.SYS": door_sys(), "SCRAWL.CFG": CFG})
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA"))
    os.chmod(d, 0o755)                               # readable, not writable, for nobody
    for name in os.listdir(d):
        os.chmod(os.path.join(d, name), 0o644)
    os.chmod(os.path.join(d, "DOOR.SYS"), 0o666)     # the host's drop file goes back
    bindir = tempfile.mkdtemp(prefix="scrawl-bin-")
    try:
        os.chmod(bindir, 0o755)
        shutil.copy(BIN, bindir)
        caller = Terminal("cp437")
        os.chmod(caller.slave_path, 0o666)
        door = Door(["--reuid=nobody", "--regid=nogroup", "--clear-groups",
                     os.path.join(bindir, os.path.basename(BIN)), "SCRAWL.CFG"],
                    cwd=d, sysop=False, program="setpriv",
                    env={"LINTEL_COM1": caller.slave_path})
        try:
            rc, err, screen = add_refused_line(door, caller, "lost for want of a writable directory")
        finally:
            door.close()
            caller.close()
    finally:
        shutil.rmtree(bindir, True)
    assert rc == 1
    assert screen.index(NOT_ADDED) < screen.index("Thank you for using")
    lock = os.path.join(d, "SCRAWL.LCK")
    assert f"scrawl: {lock}: the wall's lock file: Permission denied (error 70)" in err, err
    assert err.count(lock) == 1, err  # named once, not once more for each layer
    assert read_bytes(os.path.join(d, "SCRAWL.DTA")) == wall
    assert read_bytes(os.path.join(d, "DOOR.SYS")).split(b"\r\n")[0] == b"COM1:"


def test_two_nodes_and_a_tosser_holding_the_base():
    d = nodes_install(2)
    with open(os.path.join(d, "SCRAWL.INI"), "wb") as f:
        f.write(b"ibol_jam = msgs/fsx_dat\nibol_address = 21:1/100\nibol_source = Test BBS\n")
    os.mkdir(os.path.join(d, "msgs"))
    base = os.path.join(d, "msgs", "fsx_dat")
    first = Terminal("cp437")                     # a first post makes the base
    door = Door(["NODE1/SCRAWL.CFG"], cwd=d, sysop=False, env={"LINTEL_COM1": first.slave_path})
    try:
        to_the_line_entry(first)
        first.type("the first post\r")
        assert leave(door, first) == 0
    finally:
        door.close()
        first.close()
    callers = [Terminal("cp437") for _ in range(2)]
    doors = [Door([f"NODE{n}/SCRAWL.CFG"], cwd=d, sysop=False,
                  env={"LINTEL_COM1": c.slave_path}) for n, c in enumerate(callers, start=1)]
    mine = [f"node {n} past a busy tosser" for n in (1, 2)]
    try:
        for c in callers:
            to_the_line_entry(c)
        for c, line in zip(callers, mine):
            c.type(line)
        size = os.path.getsize(base + ".jhr")
        with open(base + ".jhr", "r+b") as jhr:   # the tosser at work on the base
            fcntl.lockf(jhr, fcntl.LOCK_EX, 1, 0)
            pressed = time.monotonic()
            for c in callers:
                c.send("\r")
            while not all(line.encode() in read_bytes(os.path.join(d, "SCRAWL.DTA"))
                          for line in mine):
                assert time.monotonic() - pressed < 3, "the lines waited for the base"
                for c in callers:
                    c.pump(0.05)
            assert [leave(door, c) for door, c in zip(doors, callers)] == [0, 0]
            assert os.path.getsize(base + ".jhr") == size  # nothing written past the lock
        # The tosser let go: the next chance writes both posts, and only once.
        for _ in range(2):
            sync = subprocess.run([BIN, "--sync", "NODE1/SCRAWL.CFG"], cwd=d,
                                  capture_output=True, timeout=30)
            assert sync.returncode == 0, sync.stderr
    finally:
        for door in doors:
            door.close()
        for c in callers:
            c.close()
    texts = read_bytes(base + ".jdt")
    assert [texts.count(line.encode()) for line in mine] == [1, 1]
    assert read_bytes(os.path.join(d, "SCRAWL.OUT")) == b""


def test_a_crowd_on_slow_storage_keeps_every_line():
    """Twelve nodes at once while every flush takes 150 ms: one add after
    another would hold the wall for about 15 s, past the old 10-second
    limit; written together, no line is lost."""
    if not os.path.exists(SLOW_SYNC):
        pytest.skip("the slow-flush library is not built")
    d = nodes_install(12)
    sample = wall_of(d)
    mine = run_nodes(d, 12, env={"LD_PRELOAD": SLOW_SYNC, "SCRAWL_SLOW_SYNC_MS": "150"})
    wall = wall_of(d)
    assert len(set(wall)) == 10 and all(line in mine for line in wall), (sample, wall)
    expect_bulletins_show(d, wall)


def test_a_planted_journal_is_never_obeyed():
    """A SCRAWL.JNL that names paths (a rename and a removal outside the
    installation) is refused whole by the sysop's --remove and by a visit's
    add: nothing outside moves, the wall stays, the caller is told the line
    is not on the wall, the status is 1 and the log names the journal."""
    d = make_install({"DOOR.SYS": door_sys(), "SCRAWL.CFG": CFG})
    outside = tempfile.mkdtemp(prefix="scrawl-outside-")
    victim, other = os.path.join(outside, "victim"), os.path.join(outside, "other")
    for path in (victim, other):
        with open(path, "wb") as f:
            f.write(b"keep\n")
    planted = f"R\t{victim}\t{outside}/moved\nD\t{other}\nend\n".encode()
    journal = os.path.join(d, "SCRAWL.JNL")
    with open(journal, "wb") as f:
        f.write(planted)
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA"))
    try:
        p = subprocess.run([BIN, "--remove", "1", "SCRAWL.CFG"], cwd=d, capture_output=True,
                           timeout=20, stdin=subprocess.DEVNULL)
        assert p.returncode == 1, p.stderr
        assert journal.encode() + b": not a whole journal" in p.stderr or \
            journal.encode() + b": names" in p.stderr, p.stderr
        caller = Terminal("cp437")
        door = Door(["SCRAWL.CFG"], cwd=d, sysop=False, env={"LINTEL_COM1": caller.slave_path})
        try:
            rc, _, screen = add_refused_line(door, caller, "kept off by a planted journal")
        finally:
            door.close()
            caller.close()
        assert rc == 1
        assert NOT_ADDED in screen
        assert journal.encode() in read_bytes(os.path.join(d, "LINTEL.ERR"))
        assert sorted(os.listdir(outside)) == ["other", "victim"]
        assert read_bytes(victim) == b"keep\n" and read_bytes(other) == b"keep\n"
        assert read_bytes(os.path.join(d, "SCRAWL.DTA")) == wall
        assert read_bytes(journal) == planted
    finally:
        shutil.rmtree(outside, True)
