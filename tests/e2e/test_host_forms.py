"""Drop files as current hosts write them, against the built door: a DOOR.SYS
whose port has no colon and whose lines end in LF alone serves a remote caller
and goes back in that form; an empty one is the error report that leaves the
host's file empty and sends the caller nothing."""
import os

from harness import Door, Terminal, make_install, read_bytes

CFG = b"DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"


def door_sys_lf():
    lines = ["COM1", "57600", "8", "3", "57600", "Y", "N", "N", "N", "PAT CALLER",
             "SPRINGFIELD", "555-0100", "555-0101", "SECRET", "30", "12",
             "12/01/26", "2700", "45", "GR", "24", "N", "1,2", "1",
             "12/31/27", "42", "Z", "3", "4", "0", "1024", "01/02/70"]
    return ("\n".join(lines) + "\n").encode()


def start(d, caller):
    return Door(["SCRAWL.CFG"], cwd=d, sysop=False, env={"LINTEL_COM1": caller.slave_path})


def test_port_without_colon_and_lf_lines_serve_a_remote_caller():
    d = make_install({"DOOR.SYS": door_sys_lf(), "SCRAWL.CFG": CFG})
    caller = Terminal("cp437")
    door = start(d, caller)
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        caller.hang_up()                           # the caller drops the line
        assert door.wait(5) == 0
    finally:
        door.close()
        caller.close()
    back = read_bytes(os.path.join(d, "DOOR.SYS"))
    assert b"\r" not in back
    lines = back.split(b"\n")
    assert lines[0] == b"COM1" and lines[1] == b"57600"
    assert len(lines) == 33 and lines[32] == b""  # the 32 lines the host wrote


def test_empty_door_sys_is_reported_and_left_alone():
    d = make_install({"DOOR.SYS": b"", "SCRAWL.CFG": CFG})
    caller = Terminal("cp437")
    door = start(d, caller)
    try:
        assert door.wait(20, pump=[caller]) == 1
    finally:
        door.close()
        caller.close()
    assert read_bytes(os.path.join(d, "DOOR.SYS")) == b""
    assert b"#  62  in Line 30 " in read_bytes(os.path.join(d, "LINTEL.ERR"))
    assert caller.raw == b""
