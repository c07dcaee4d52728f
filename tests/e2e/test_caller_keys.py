"""A caller's keys that come as escape sequences (arrows, function keys, a
terminal's late answer to the ANSI probe) are dropped whole: none of them
ends a pause, answers a question or is typed into the wall."""
import os
import time

from harness import Terminal, read_bytes
from test_remote_visit import install, start


def test_sequences_from_the_caller_type_nothing():
    d = install()
    caller = Terminal("cp437", answer_probe=False)
    door = start(d, caller, stdio=True)
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        caller.send(b"\x1b[24;80R")          # the probe's answer, too late
        caller.send(b"\x1b[A\x1bOB\x1b[21~")  # Up, Down (SS3), F10
        time.sleep(0.5)
        caller.pump(0.1)
        assert "Would you like to add" not in caller.text()  # still at the pause
        caller.send(b"\r")
        caller.wait_for("Would you like to add to the wall [Y/n]?")
        caller.send(b"\x1b[15~")
        caller.send(b"Y")
        caller.wait_for(">--------1")
        caller.send(b"\x1b[15~touch x\x1b[D\x1b[1;5C; exit\r")
        caller.wait_for("Would you like to view the wall [Y/n]?")
        caller.send(b"n")
        caller.wait_for("Press <ENTER> to Continue")
        caller.send(b"\r")
        assert door.wait(10, pump=[caller]) == 0
    finally:
        door.close()
        caller.close()
    assert read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")[9] == b"touch x; exit"
