"""A remote caller on a pseudo-terminal: the door opens the line that the
drop file names (COM1 through LINTEL_COM1), detects ANSI, runs the visit,
and on every end writes DOOR.SYS back without hanging up."""
import os
import termios
import time

import pytest

from harness import Door, Terminal, make_install, read_bytes


def door_sys(port="COM1:", minutes=45):
    lines = [port, "19200", "8", "3", "38400", "Y", "N", "N", "N", "PAT CALLER",
             "SPRINGFIELD", "555-0100", "555-0101", "SECRET", "30", "12",
             "12/01/26", "2700", str(minutes), "GR", "24", "N", "1,2", "1",
             "12/31/27", "42", "Z", "3", "4", "0", "1024", "01/02/70"]
    return ("\r\n".join(lines) + "\r\n").encode()


def install(**kw):
    return make_install({"DOOR.SYS": door_sys(**kw),
                         "SCRAWL.CFG": b"DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"})


def start(d, caller, stdio=False, args=("SCRAWL.CFG",), **kw):
    if stdio:
        return Door(list(args), cwd=d, sysop=False, stdio_line=caller,
                    env={"LINTEL_COM1": "stdio"}, **kw)
    return Door(list(args), cwd=d, sysop=False, env={"LINTEL_COM1": caller.slave_path}, **kw)


def door_sys_lines(d):
    return read_bytes(os.path.join(d, "DOOR.SYS")).split(b"\r\n")


@pytest.mark.parametrize("stdio", [False, True], ids=["device", "stdio"])
def test_remote_visit(stdio):
    d = install()
    caller = Terminal("cp437")
    # The host's line settings, which the door must give back as it found them.
    attrs = termios.tcgetattr(caller.slave)
    attrs[3] |= termios.ECHO | termios.ICANON
    termios.tcsetattr(caller.slave, termios.TCSANOW, attrs)
    saved = termios.tcgetattr(caller.slave)
    door = start(d, caller, stdio=stdio)
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        assert b"\x1b[6n" in caller.raw           # the ANSI probe was sent
        assert not termios.tcgetattr(caller.slave)[3] & termios.ECHO  # raw now
        caller.send("\r")
        caller.wait_for("Would you like to add to the wall [Y/n]?")
        caller.send("Y")
        caller.wait_for(">--------1")
        caller.type("A line from far away\r")
        caller.wait_for("Would you like to view the wall [Y/n]?")
        caller.send("y")
        caller.wait_for("A line from far away")
        # The newest line is the tenth wall line: colour 13 (bright magenta).
        row = next(i for i, l in enumerate(caller.screen.display) if "A line from far away" in l)
        col = caller.screen.display[row].index("A line")
        assert caller.screen.buffer[row][col].fg in ("magenta", "brightmagenta", "ff55ff")
        caller.send("\r")
        caller.wait_for("Press <ENTER> to Continue")
        caller.send("\r")
        caller.wait_for("Thank you for using")
        caller.wait_for("reloads.")
        assert door.wait(10, pump=[caller]) == 0
        assert termios.tcgetattr(caller.slave) == saved
    finally:
        door.close()
        caller.close()
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")
    assert wall[9] == b"A line from far away"
    lines = door_sys_lines(d)
    assert lines[0] == b"COM1:" and lines[9] == b"PAT CALLER"
    assert int(lines[18]) in (44, 45)              # minutes left written back


def test_lower_case_configuration_path_on_the_command_line():
    d = install()
    os.rename(os.path.join(d, "SCRAWL.CFG"), os.path.join(d, "scrawl.cfg"))
    os.rename(os.path.join(d, "DOOR.SYS"), os.path.join(d, "door.sys"))
    caller = Terminal("cp437")
    door = start(d, caller, args=(os.path.join(d, "scrawl.cfg"),))
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
    finally:
        door.close()
        caller.close()


@pytest.mark.parametrize("moment", ["prompt", "screen", "farewell"])
def test_hang_up_ends_the_door_within_a_second(moment):
    d = install()
    caller = Terminal("cp437")
    door = start(d, caller)
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        if moment == "screen":
            caller.send("\r")
            caller.wait_for("Would you like to add")
            caller.send("n")
            caller.wait_raw(b"\x1b[2J")
        elif moment == "farewell":
            for key, wait in (("\r", "add"), ("n", "view"), ("n", "Press <ENTER>")):
                caller.send(key)
                time.sleep(0.3)
                caller.pump(0.2)
        caller.hang_up()                           # the caller drops the line
        t0 = time.monotonic()
        rc = door.wait(5)
        assert rc == 0
        assert time.monotonic() - t0 < 1.0
    finally:
        door.close()
        caller.close()
    lines = door_sys_lines(d)
    assert lines[0] == b"COM1:" and len(lines) >= 33


def test_hang_up_signal_is_carrier_loss():
    d = install()
    caller = Terminal("cp437")
    door = start(d, caller)
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        os.truncate(os.path.join(d, "DOOR.SYS"), 0)
        door.proc.send_signal(1)                   # SIGHUP from the host
        assert door.wait(3) == 0
    finally:
        door.close()
        caller.close()
    assert door_sys_lines(d)[0] == b"COM1:"        # written back, not empty


def test_silent_terminal_keeps_the_drop_file_setting_and_plain_track():
    # No answer to the probe and no graphics in the drop file: plain track.
    d = make_install({"DOOR.SYS": door_sys().replace(b"\r\nGR\r\n", b"\r\nNG\r\n"),
                      "SCRAWL.CFG": b"DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"})
    caller = Terminal("cp437", answer_probe=False)
    door = start(d, caller)
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        tail = caller.raw.split(b"\x1b[6n", 1)[1]
        assert b"\x1b[" not in tail                # plain track sends no ANSI
    finally:
        door.close()
        caller.close()


def test_keyboard_timeout_under_fast_time():
    d = install()
    caller = Terminal("cp437")
    # Time runs 60 times faster: the five idle minutes pass in about 5 s.
    door = start(d, caller, faketime="+0 x60")
    try:
        caller.wait_for("Keyboard timeout after 5.0 minutes . . .", timeout=30)
        assert door.wait(20, pump=[caller]) == 0
    finally:
        door.close()
        caller.close()
    assert door_sys_lines(d)[0] == b"COM1:"


def test_an_empty_port_setting_is_an_error_at_start():
    d = install()
    door = Door(["SCRAWL.CFG"], cwd=d, sysop=False, env={"LINTEL_COM1": ""})
    try:
        assert door.wait(5) == 1
        err = door.proc.stderr.read().decode()
    finally:
        door.close()
    assert "LINTEL_COM1 is set but empty" in err
    assert read_bytes(os.path.join(d, "DOOR.SYS")) == door_sys()   # untouched
