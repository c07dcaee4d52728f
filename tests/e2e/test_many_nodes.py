"""Many nodes on one installation: every door runs in the shared directory
with its own drop file (NODEn/DOOR.SYS, named by NODEn/SCRAWL.CFG) and its
own caller on a pseudo-terminal. All callers type their line, then press
ENTER at the same moment; the wall lock must serialise the adds so that no
line is lost, and the bulletins must show the wall that SCRAWL.DTA holds."""
import os
import select
import time

import pytest

from harness import Door, Terminal, make_install, read_bytes


def door_sys(node):
    lines = ["COM1:", "19200", "8", str(node), "38400", "Y", "N", "N", "N",
             f"CALLER {node}", "SPRINGFIELD", "555-0100", "555-0101", "SECRET", "30",
             "12", "12/01/26", "2700", "45", "GR", "24", "N", "1,2", "1", "12/31/27",
             "42", "Z", "3", "4", "0", "1024", "01/02/70"]
    return ("\r\n".join(lines) + "\r\n").encode()


def install(nodes):
    d = make_install()
    for n in range(1, nodes + 1):
        node = os.path.join(d, f"NODE{n}")
        os.mkdir(node)
        with open(os.path.join(node, "DOOR.SYS"), "wb") as f:
            f.write(door_sys(n))
        with open(os.path.join(node, "SCRAWL.CFG"), "wb") as f:
            f.write(f"NODE{n}\\DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n".encode())
    return d


def pump_all(callers, timeout=0.05):
    """Renders whatever reached any caller within timeout."""
    ready, _, _ = select.select([c.master for c in callers], [], [], timeout)
    for c in callers:
        if c.master in ready:
            c.pump(0)


def wait_all(callers, needle, timeout=30.0):
    """Pumps every caller until each shows needle on its screen."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if all(needle in c.text() for c in callers):
            return
        pump_all(callers)
    missing = [i + 1 for i, c in enumerate(callers) if needle not in c.text()]
    raise AssertionError(f"{needle!r} never appeared for nodes {missing}")


def wall_of(d):
    lines = read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")
    assert lines[-1] == b"" and len(lines) == 11, lines
    return lines[:10]


def expect_bulletins_show(d, wall):
    """Each bulletin holds the ten wall lines in the wall's order."""
    plain = read_bytes(os.path.join(d, "BULL.BLT")).split(b"\r\n")
    assert plain[6:16] == [b" " + line for line in wall]
    for name in ("BULLG.BLT", "BULL@.BLT", "BULLR.BLT"):
        text = read_bytes(os.path.join(d, name))
        at = [text.find(line) for line in wall]
        assert -1 not in at and at == sorted(at), name


def run_nodes(d, count, env=None):
    """count callers add their own lines at once; returns the lines."""
    callers = [Terminal("cp437") for _ in range(count)]
    mine = [f"Node {n} scrawled line {n * 7919 % 1000:03d}" for n in range(1, count + 1)]
    doors = []
    try:
        for n, caller in enumerate(callers, start=1):
            doors.append(Door([f"NODE{n}/SCRAWL.CFG"], cwd=d, sysop=False,
                              env={"LINTEL_COM1": caller.slave_path, **(env or {})}))
        wait_all(callers, "Press <ENTER> to Continue")
        for c in callers:
            c.send("\r")
        wait_all(callers, "Would you like to add to the wall [Y/n]?")
        for c in callers:
            c.send("Y")
        wait_all(callers, ">--------1")
        for c, line in zip(callers, mine):
            c.send(line)
        for c, line in zip(callers, mine):
            wait_all([c], line)
        for c in callers:                          # everyone presses ENTER now
            c.send("\r")
        wait_all(callers, "Would you like to view the wall [Y/n]?")
        for c in callers:
            c.send("n")
        wait_all(callers, "Press <ENTER> to Continue")
        for c in callers:
            c.send("\r")
        end = time.monotonic() + 20
        while time.monotonic() < end and any(p.proc.poll() is None for p in doors):
            pump_all(callers)
        assert [p.proc.poll() for p in doors] == [0] * count
    finally:
        for p in doors:
            p.close()
        for c in callers:
            c.close()
    assert not os.path.exists(os.path.join(d, "LINTEL.ERR"))
    return [line.encode() for line in mine]


def test_twenty_nodes_at_once_keep_the_ten_newest_lines():
    d = install(20)
    mine = run_nodes(d, 20)
    wall = wall_of(d)
    # Twenty adds pushed every older line out: ten callers' lines, distinct.
    assert len(set(wall)) == 10
    assert all(line in mine for line in wall), wall
    expect_bulletins_show(d, wall)


def test_eight_nodes_at_once_lose_no_line():
    d = install(8)
    sample = wall_of(d)
    mine = run_nodes(d, 8)
    wall = wall_of(d)
    assert wall[:2] == sample[8:]                  # the two newest old lines stay
    assert sorted(wall[2:]) == sorted(mine)        # every new line, once
    expect_bulletins_show(d, wall)
