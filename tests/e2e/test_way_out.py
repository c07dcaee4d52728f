"""Every way out, promptly: whatever the door is waiting for (the sysop's key
after a wall error, the wall lock, the ANSI probe, a caller who stopped
reading or holds XOFF), a hang-up, SIGHUP, SIGTERM or SIGINT ends it
promptly, with the drop file written back."""
import fcntl
import os
import platform
import signal
import time

import pytest

from harness import Door, Terminal, make_install, read_bytes, to_the_line_entry
from test_remote_visit import door_sys

ENDINGS = ["hang-up", "SIGHUP", "SIGTERM", "SIGINT"]
CFG = b"DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"
# Promptly: the door takes a fraction of this on an idle machine; the bound
# leaves room for a loaded one and stays under the shortest wait it must
# not sit out (the probe's two seconds).
PROMPTLY = 1.5


# The system calls of the door's one wait: poll and ppoll.
POLL_CALLS = {"x86_64": {7, 271}, "aarch64": {73}}.get(platform.machine(), set())


def until(state, what, timeout=5.0):
    """Looks every 10 ms until state() holds; fails the test otherwise."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if state():
            return
        time.sleep(0.01)
    raise AssertionError(f"the door never {what}")


def in_poll(pid):
    """True while the process sleeps in the loop's wait."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            call = f.read().split()[0]
    except (OSError, IndexError):
        return False
    return call.isdigit() and int(call) in POLL_CALLS


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def settles_in_its_wait(door):
    """Waits until the door sleeps in its loop's wait and stays there: two
    looks 50 ms apart find it in poll, with no CPU time spent between."""
    if not POLL_CALLS:
        pytest.skip("the wait's system calls are not known on this machine")
    pid = door.proc.pid

    def settled():
        if not in_poll(pid):
            return False
        ticks = cpu_ticks(pid)
        time.sleep(0.05)
        return in_poll(pid) and cpu_ticks(pid) == ticks

    until(settled, "settled in its wait")


def waits_for_the_lock(door):
    """Waits until the kernel holds the door's request for the wall lock."""
    pid = str(door.proc.pid)

    def blocked():
        with open("/proc/locks") as f:
            return any("->" in line and pid in line.split() for line in f)

    until(blocked, "asked for the held lock")


def install(extra=None):
    files = {"DOOR.SYS": door_sys(), "SCRAWL.CFG": CFG}
    files.update(extra or {})
    return make_install(files)


def remote(d, caller, sysop=False):
    return Door(["SCRAWL.CFG"], cwd=d, sysop=sysop, env={"LINTEL_COM1": caller.slave_path})


def end_by(door, caller, how, status=0):
    """Hangs up or signals the door; returns the seconds it took to end."""
    t0 = time.monotonic()
    if how == "hang-up":
        caller.hang_up()
    else:
        door.proc.send_signal(getattr(signal, how))
    assert door.wait(5) == status
    return time.monotonic() - t0


def blank_drop_file(d):
    """Empties DOOR.SYS, so that a written-back one shows."""
    os.truncate(os.path.join(d, "DOOR.SYS"), 0)


def drop_file_written_back(d):
    lines = read_bytes(os.path.join(d, "DOOR.SYS")).split(b"\r\n")
    return lines[0] == b"COM1:" and len(lines) >= 33


@pytest.mark.parametrize("how", ENDINGS)
def test_the_wall_error_handlers_key_wait(how):
    d = install()
    os.remove(os.path.join(d, "SCRAWL.DTA"))
    caller = Terminal("cp437")
    door = remote(d, caller, sysop=True)       # a sysop's terminal is there
    try:
        to_the_line_entry(caller, ruler=False)
        door.sysop.wait_for("Press any key to exit")
        blank_drop_file(d)
        settles_in_its_wait(door)                # it waits for the sysop
        assert end_by(door, caller, how, status=1) < PROMPTLY   # no line was added
    finally:
        door.close()
        caller.close()
    assert drop_file_written_back(d)


@pytest.mark.parametrize("how", ENDINGS)
def test_the_wall_lock_wait(how):
    d = install()
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA"))
    holder = open(os.path.join(d, "SCRAWL.LCK"), "w")
    fcntl.lockf(holder, fcntl.LOCK_EX)           # another node holds the lock
    caller = Terminal("cp437")
    door = remote(d, caller)
    try:
        to_the_line_entry(caller)
        caller.type("waiting for the lock\r")
        waits_for_the_lock(door)
        blank_drop_file(d)
        assert end_by(door, caller, how) < PROMPTLY
    finally:
        door.close()
        caller.close()
        holder.close()
    assert read_bytes(os.path.join(d, "SCRAWL.DTA")) == wall
    assert drop_file_written_back(d)


@pytest.mark.parametrize("how", ENDINGS)
def test_the_ansi_probes_delay(how):
    d = install()
    caller = Terminal("cp437", answer_probe=False)
    door = remote(d, caller)
    try:
        caller.wait_raw(b"\x1b[6n", timeout=15)
        blank_drop_file(d)
        assert end_by(door, caller, how) < PROMPTLY   # not the probe's two seconds
    finally:
        door.close()
        caller.close()
    assert drop_file_written_back(d)


@pytest.mark.parametrize("how", ["SIGTERM", "SIGINT", "SIGHUP", "hang-up"])
@pytest.mark.parametrize("caller_does", ["holds XOFF", "stops reading"])
def test_a_send_that_the_caller_holds_back(how, caller_does):
    # A big opening screen that the caller never takes.
    screen = b"".join(b"\x1b[1;1H" + b"%05d " % n + b"x" * 70 + b"\r\n" for n in range(20000))
    d = install({"MAIN.ANS": screen})
    caller = Terminal("cp437")
    door = remote(d, caller)
    try:
        caller.wait_raw(b"\x1b[6n", timeout=15)
        if caller_does == "holds XOFF":
            caller.send(b"\x13")
        caller.send(b"\x1b[1;1R")                # the probe's answer: ANSI track
        settles_in_its_wait(door)                # the door is stuck in its send
        blank_drop_file(d)
        assert end_by(door, caller, how) < PROMPTLY   # not the 60 s stall limit
    finally:
        door.close()
        caller.close()
    assert drop_file_written_back(d)


def test_dorinfo_after_a_hang_up_keeps_the_hosts_port():
    dorinfo = (b"THE WALL BBS\r\nSAM\r\nSYSOP\r\nCOM2\r\n19200 BAUD,N,8,1\r\n0\r\nPAT\r\n"
               b"CALLER\r\nSPRINGFIELD, IL\r\n1\r\n100\r\n45\r\n")
    d = make_install({"DORINFO1.DEF": dorinfo,
                      "SCRAWL.CFG": b"DORINFO1.DEF\r\nTest BBS\r\nSam\r\nSysop\r\n"})
    caller = Terminal("cp437")
    door = Door(["SCRAWL.CFG"], cwd=d, sysop=False, env={"LINTEL_COM2": caller.slave_path})
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        assert end_by(door, caller, "hang-up") < PROMPTLY
    finally:
        door.close()
        caller.close()
    lines = read_bytes(os.path.join(d, "DORINFO1.DEF")).split(b"\r\n")
    assert lines[3] == b"COM2"
