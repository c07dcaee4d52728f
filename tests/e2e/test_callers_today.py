"""Visits as callers and sysops make them today: a terminal whose Backspace
sends DEL, a board running over midnight, an entry left to time out, an
installation under a directory named local, a caller's host macro, and a
failure under a host that runs the door headless."""
import os
import subprocess
import time

from harness import BIN, Door, Terminal, make_install, read_bytes
from test_remote_visit import install, start


def wall_and_bulletins(d):
    return {n: read_bytes(os.path.join(d, n))
            for n in ("SCRAWL.DTA", "BULLG.BLT", "BULL.BLT", "BULL@.BLT", "BULLR.BLT")
            if os.path.exists(os.path.join(d, n))}


def enter_the_line(caller):
    caller.wait_for("Press <ENTER> to Continue", timeout=15)
    caller.send("\r")
    caller.wait_for("Would you like to add to the wall [Y/n]?")
    caller.send("Y")
    caller.wait_for(">--------1")


def visit_typing(d, typed, view_timeout=10, **start_kw):
    """A remote visit that types at the line entry, declines the view and
    leaves; returns the caller's terminal (closed) for its bytes."""
    caller = Terminal("cp437")
    door = start(d, caller, **start_kw)
    try:
        enter_the_line(caller)
        caller.type(typed)
        caller.wait_for("Would you like to view the wall [Y/n]?", timeout=view_timeout)
        caller.send("n")
        caller.wait_for("Press <ENTER> to Continue")
        caller.send("\r")
        assert door.wait(10, pump=[caller]) == 0
    finally:
        door.close()
        caller.close()
    return caller


def test_backspace_sent_as_del_erases_and_stores_nothing():
    d = install()
    visit_typing(d, "Helpx\x7f\x7flo there\r")
    files = wall_and_bulletins(d)
    assert files["SCRAWL.DTA"].split(b"\r\n")[9] == b"Hello there"
    for name, data in files.items():
        assert b"\x7f" not in data, name
        assert b"Hello there" in data, name


def test_keyboard_timeout_fires_after_midnight():
    d = install()
    caller = Terminal("cp437")
    # The door starts at 23:59 and time runs 60 times faster: the caller's
    # five silent minutes end at about 00:04.
    door = start(d, caller, faketime="@2026-12-21 23:59:00 x60")
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        caller.wait_for("Keyboard timeout after 5.0 minutes . . .", timeout=30)
        assert door.wait(20, pump=[caller]) == 0
    finally:
        door.close()
        caller.close()
    assert b"Sorry, but your time has expired!" not in caller.raw


def test_entry_left_to_time_out_leaves_the_wall_as_it_was():
    d = install()
    before = wall_and_bulletins(d)
    # The entry's 240 seconds pass in 4.
    visit_typing(d, "half a li", view_timeout=20, faketime="+0 x60")
    assert wall_and_bulletins(d) == before
    assert b"-1" not in read_bytes(os.path.join(d, "SCRAWL.DTA"))


def test_installation_under_a_directory_named_local_serves_the_caller():
    top = install()
    d = os.path.join(top, "local")
    os.mkdir(d)
    for name in os.listdir(top):
        if name != "local":
            os.rename(os.path.join(top, name), os.path.join(d, name))
    visit_typing(d, "Under local\r", args=(os.path.join(d, "SCRAWL.CFG"),))
    assert read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")[9] == b"Under local"
    assert read_bytes(os.path.join(d, "DOOR.SYS")).startswith(b"COM1:\r\n")


def test_a_callers_host_macro_is_defused_in_every_bulletin():
    d = install()
    visit_typing(d, "bye @HANGUP@ and @exec:rm@\r")
    files = wall_and_bulletins(d)
    assert files.pop("SCRAWL.DTA").split(b"\r\n")[9] == b"bye @HANGUP@ and @exec:rm@"
    for name, data in files.items():
        assert b"@ HANGUP@ and @ exec:rm@" in data, name
        assert b"@HANGUP@" not in data and b"@exec" not in data, name


def test_the_farewell_screen_is_not_painted_over_the_wall():
    d = install()
    newest = read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")[9].decode("cp437")
    caller = Terminal("cp437")
    door = start(d, caller)
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        caller.send("\r")
        caller.wait_for("Would you like to add to the wall [Y/n]?")
        caller.send("n")
        caller.wait_for("Would you like to view the wall [Y/n]?")
        caller.send("y")
        caller.wait_for(newest)
        caller.send("\r")
        caller.wait_for("Thanks for stopping by the wall.")
        # Around the farewell box nothing of the wall is left.
        for row in (1, 2, 3, 4, 19, 20, 21):
            assert caller.row(row).strip() == "", row
        caller.send("\r")
        assert door.wait(10, pump=[caller]) == 0
    finally:
        door.close()
        caller.close()


def short_wall_install():
    d = install()
    with open(os.path.join(d, "SCRAWL.DTA"), "wb") as f:
        f.write(b"one\r\ntwo\r\nthree\r\n")
    return d


def add_to_a_short_wall(caller):
    caller.wait_for("Press <ENTER> to Continue", timeout=15)
    caller.send("\r")
    caller.wait_for("Would you like to add to the wall [Y/n]?")
    caller.send("y")


def test_a_short_wall_under_a_host_leaves_its_error_in_the_log_and_on_stderr():
    d = short_wall_install()
    caller = Terminal("cp437")
    door = start(d, caller)                        # headless: no sysop terminal
    try:
        add_to_a_short_wall(caller)
        assert door.wait(10, pump=[caller]) == 1    # no line could be added
        err = door.proc.stderr.read().decode()
    finally:
        door.close()
        caller.close()
    assert b"Your line could not be added to the wall." in caller.raw
    log = read_bytes(os.path.join(d, "LINTEL.ERR")).decode()
    assert log.count("\r\n") == 1 and log.startswith("Lintel: ERROR #  62  in Line")
    assert err.count("\n") == 1 and err.startswith("scrawl: "), err
    assert err.endswith("/SCRAWL.DTA: has 3 of its ten lines (error 62)\n"), err
    for trace in (log, err):
        assert os.path.join(os.path.realpath(d), "SCRAWL.DTA") in trace, trace
        assert "has 3 of its ten lines" in trace, trace


def test_stderr_that_is_the_callers_line_gets_no_error_line():
    d = short_wall_install()
    caller = Terminal("cp437")
    env = dict(os.environ, TERM="xterm", LINTEL_COM1="stdio")
    proc = subprocess.Popen([BIN, "SCRAWL.CFG"], cwd=d, env=env, stdin=caller.slave,
                            stdout=caller.slave, stderr=caller.slave, start_new_session=True)
    try:
        add_to_a_short_wall(caller)
        end = time.monotonic() + 10
        while proc.poll() is None and time.monotonic() < end:
            caller.pump(0.05)
        caller.pump(0.2)
        assert proc.poll() == 1
    finally:
        if proc.poll() is None:
            proc.kill()
        caller.close()
    assert b"ERROR" not in caller.raw
    assert "ERROR #  62" in read_bytes(os.path.join(d, "LINTEL.ERR")).decode()


def test_the_sysops_last_screen_stays_after_the_door_gives_the_terminal_back():
    d = make_install()
    door = Door(["LOCAL"], cwd=d)
    t = door.sysop
    try:
        t.wait_for("Press <ENTER> to Continue")
        for key, text in (("\r", "add to the wall"), ("n", "view the wall"), ("n", "Continue")):
            t.send(key)
            t.wait_for(text)
        t.send("\r")
        assert door.wait() == 0
    finally:
        door.close()
    after = t.raw.rsplit(b"\x1b[?1049l", 1)[1]    # once the alternate screen is gone
    assert "Returning you to DOS" in after.decode("utf-8", "replace")
