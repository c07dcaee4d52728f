"""A whole visit on the sysop's own terminal: scrawl LOCAL."""
import os
import signal
import termios
import time

import pytest

from harness import Door, leave_without_viewing, make_install, read_bytes, to_the_line_entry


def test_local_visit_adds_a_line_and_restores_the_terminal():
    d = make_install()
    before_wall = read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")
    door = Door(["LOCAL"], cwd=d)
    t = door.sysop
    saved = door.sysop_saved
    try:
        t.wait_for("Press <ENTER> to Continue")
        assert "HOME=Help" in t.row(25)          # the status lines are drawn
        assert "SysOp" in t.row(24)
        t.send("\r")
        t.wait_for("Would you like to add to the wall [Y/n]?")
        t.send("y")
        t.wait_for(">--------1---------2")
        t.type("Hello from the local console\r")
        t.wait_for("Would you like to view the wall [Y/n]?")
        t.send("y")
        t.wait_for("Hello from the local console")
        assert " Wall Scrawls 2.0 " in t.text()
        t.send("\r")                               # pause after the wall
        t.wait_for("Press <ENTER> to Continue")
        t.send("\r")                               # pause after the farewell
        t.wait_for("Returning you to DOS")
        assert door.wait() == 0
        assert termios.tcgetattr(t.slave) == saved
    finally:
        door.close()
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")
    assert wall[:9] == before_wall[1:10]
    assert wall[9] == b"Hello from the local console"
    assert wall[10] == b"" and len(wall) == 11
    bull = read_bytes(os.path.join(d, "BULL.BLT")).split(b"\r\n")
    assert bull[15] == b" Hello from the local console"
    for name in ("BULLG.BLT", "BULL@.BLT", "BULLR.BLT"):
        assert b"Hello from the local console" in read_bytes(os.path.join(d, name))


def test_a_utf8_terminals_letters_are_typed_as_cp437():
    # The sysop's terminal speaks UTF-8, as a UTF-8 caller's does: the
    # letters CP437 has are typed into the wall, one it lacks is not.
    d = make_install()
    door = Door(["LOCAL"], cwd=d)
    t = door.sysop
    try:
        to_the_line_entry(t)
        for ch in "Grüße aus Köln ½ €!":
            t.send(ch.encode())
            t.pump(0.01)
        t.wait_for(":Grüße aus Köln ½ !")  # echoed as typed
        t.send("\r")
        leave_without_viewing(door, t)
    finally:
        door.close()
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")
    assert wall[9] == b"Gr\x81\xe1e aus K\x94ln \xab !"


def test_empty_command_line_shows_the_error_screen():
    d = make_install()
    door = Door([], cwd=d)
    saved = door.sysop_saved
    try:
        door.sysop.wait_for("No Configuration file has been specified!")
        assert "#" in door.sysop.text()
        door.wait(10)
        assert termios.tcgetattr(door.sysop.slave) == saved
    finally:
        door.close()


@pytest.mark.parametrize("sig,status", [(signal.SIGTERM, 0), (signal.SIGSEGV, -signal.SIGSEGV)],
                         ids=["terminate", "crash"])
def test_the_terminal_comes_back_when_the_door_is_stopped(sig, status):
    d = make_install()
    door = Door(["LOCAL"], cwd=d)
    try:
        door.sysop.wait_for("Press <ENTER> to Continue")
        door.proc.send_signal(sig)
        assert door.wait(5) == status
        assert termios.tcgetattr(door.sysop.slave) == door.sysop_saved
    finally:
        door.close()


def test_the_local_test_shows_a_notice_until_it_is_read():
    # A missing filter file: the notice is broken at blanks and stays over
    # the next screen's place until ENTER (longer than any timed pause).
    where = "no/such/folder/for/the/word/filter/of/this/board/words.txt"
    d = make_install({"SCRAWL.INI": f"filter = {where}\r\n".encode()})
    door = Door(["LOCAL"], cwd=d)
    t = door.sysop
    try:
        to_the_line_entry(t, ruler=False)
        t.wait_for("lines are not filtered")
        time.sleep(3)
        t.pump()
        rows = [t.row(n).rstrip() for n in range(1, 4)]
        said = ("Filter: " + where + " cannot be read: No such file or directory (error 53);"
                " lines are not filtered")
        assert " ".join(rows[:2]) == said and rows[2] == "", rows  # broken at a blank
        assert "Press <ENTER> to Continue" in t.row(23)
        assert ">--------1" not in t.text()
        t.send("\r")
        t.wait_for(">--------1---------2")
    finally:
        door.close()


@pytest.mark.parametrize("kind", ["refused", "not stored"])
def test_the_local_test_tells_what_a_caller_is_told(kind):
    extra = {"SCRAWL.INI": b"filter = words.txt\r\n", "words.txt": b"badword\r\n"}
    d = make_install(extra if kind == "refused" else None)
    if kind == "not stored":
        os.mkdir(os.path.join(d, "SCRAWL.LCK"))  # the wall's lock cannot be taken
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA"))
    door = Door(["LOCAL"], cwd=d)
    t = door.sysop
    try:
        to_the_line_entry(t)
        t.type("a badword here\r")
        if kind == "refused":
            t.wait_for("Sorry, that line cannot be added to the wall.")
            t.send("\r")
            t.wait_for("Would you like to view the wall [Y/n]?")
            t.send("n")
            t.wait_for("Press <ENTER> to Continue")
            t.send("\r")
            status = 0
        else:
            # Both while the door waits for the sysop's key.
            t.wait_for("Press any key to exit")
            assert "Your line could not be added to the wall." in t.text()
            t.send("x")
            status = 1
        t.wait_for("Returning you to DOS")
        assert door.wait() == status
    finally:
        door.close()
    assert read_bytes(os.path.join(d, "SCRAWL.DTA")) == wall
