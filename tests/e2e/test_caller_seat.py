"""A host that runs the door on the caller's own pty and writes DOOR32.SYS
with comm type 0 (local): the door's terminal is then the caller's, so F5
must not give the caller a shell unless the sysop turned it on; and with
LINTEL_COM1=stdio the same drop file is a remote visit on standard I/O."""
import os

import pytest

from harness import Door, Terminal, make_install

F5 = "\x1b[15~"
CFG = b"DOOR32.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"


def door32_local():
    # As one host writes it on Linux: type 0, its socket's handle, and
    # line 9 in seconds.
    lines = ["0", "4", "38400", "Host 5.0", "7", "Pat Caller", "Pat", "30", "15180", "1", "1"]
    return ("\r\n".join(lines) + "\r\n").encode()


@pytest.mark.parametrize("shell_on", [False, True])
def test_f5_on_the_callers_terminal(shell_on):
    files = {"DOOR32.SYS": door32_local(), "SCRAWL.CFG": CFG}
    if shell_on:
        files["SCRAWL.INI"] = b"sysop_shell = yes\r\n"
    d = make_install(files)
    # The door's standard I/O is the pty the host pumps to the caller.
    door = Door(["SCRAWL.CFG"], cwd=d, env={"SHELL": "/bin/sh"})
    seat = door.sysop
    mark = os.path.join(d, "RAN")
    try:
        seat.wait_for("Press <ENTER> to Continue", timeout=15)
        seat.wait_for("HOME=Help")
        seat.send(F5)
        seat.pump(0.5)
        seat.send(f"touch {mark}; exit\r")
        if shell_on:
            seat.wait_for("I'm back. Thanks for waiting!")
            assert os.path.exists(mark)
        else:
            seat.pump(1.0)
            assert "Sysop has exited to DOS" not in seat.text()
            assert b"\x07" in seat.raw  # the local bell
            assert not os.path.exists(mark)
    finally:
        door.close()


def test_local_type_with_stdio_named_is_a_remote_visit():
    d = make_install({"DOOR32.SYS": door32_local(), "SCRAWL.CFG": CFG})
    caller = Terminal("cp437")
    door = Door(["SCRAWL.CFG"], cwd=d, sysop=False, stdio_line=caller,
                env={"LINTEL_COM1": "stdio"})
    mark = os.path.join(d, "RAN")
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        assert "HOME=Help" not in caller.text()  # no sysop's screen for the caller
        caller.send(F5)
        caller.send(f"touch {mark}\r")
        # Whatever those keys answered, the visit goes on to its end.
        for _ in range(6):
            caller.pump(0.3)
            caller.send("n\r")
        assert door.wait(pump=[caller]) == 0
        assert not os.path.exists(mark)
        assert "HOME=Help" not in caller.text()
    finally:
        door.close()
        caller.close()
