"""The door's last screen reaches a caller whose host stops relaying the
moment the door has exited: one host's relay reads the door's pty one byte
a turn and, each turn, ends as soon as it sees the door gone."""
import os
import pty
import select
import subprocess
import time
import tty

import pyte

from harness import BIN, make_install

CFG = b"DOOR32.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"
# Comm type 0 as that host writes it; LINTEL_COM1=stdio makes it remote.
DOOR32 = b"0\r\n4\r\n38400\r\nHost 5.0\r\n7\r\nPat Caller\r\nPat\r\n30\r\n90\r\n1\r\n1\r\n"


def relay_visit(cwd):
    """Runs a visit through the relay as a caller who reads each screen
    before the key: "n" to a question, ENTER to a pause, once the screen
    has come to rest; returns what reached the caller's screen and the
    raw bytes."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    env = dict(os.environ, TERM="xterm", LINTEL_COM1="stdio")
    proc = subprocess.Popen([BIN, "SCRAWL.CFG"], cwd=cwd, env=env, stdin=slave, stdout=slave,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(slave)  # as forkpty leaves it: only the door holds the slave
    screen = pyte.Screen(80, 25)
    stream = pyte.Stream(screen)
    screen.write_process_input = lambda data: os.write(master, data.encode())
    raw = b""
    quiet_since = time.monotonic()
    answered = False  # nothing arrived since the last key
    end = time.monotonic() + 60
    try:
        while time.monotonic() < end:
            r, _, _ = select.select([master], [], [], 0.05)
            if proc.poll() is not None:
                break  # the door is gone: the relay stops reading
            if r:
                try:
                    byte = os.read(master, 1)
                except OSError:  # the door closed its side: all was read
                    proc.wait(5)
                    break
                raw += byte
                stream.feed(byte.decode("cp437"))
                quiet_since = time.monotonic()
                answered = False
            elif not answered and time.monotonic() - quiet_since >= 0.3:
                question = "[Y/n]" in screen.display[screen.cursor.y]
                os.write(master, b"n" if question else b"\r")
                answered = True
                # Busy a moment with the caller's side, as when its socket
                # is slow to take bytes: the door's answer waits in the pty.
                time.sleep(0.1)
        else:
            raise AssertionError("the visit did not end")
        assert proc.returncode == 0
        return "\n".join(screen.display), raw
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        os.close(master)


def test_the_farewell_arrives_whole_through_a_relay_that_stops_at_the_exit():
    # Small screens, so that the slow relay's visit is short.
    art = {f"{name}.ANS": f"\x1b[2J\x1b[1;33m{name}\x1b[0m\r\n".encode()
           for name in ("MAIN", "ASK1", "ASK2", "ENTER", "GOODBYE")}
    d = make_install({"DOOR32.SYS": DOOR32, "SCRAWL.CFG": CFG, **art})
    text, raw = relay_visit(d)
    assert "Thank you for using Wall Scrawls" in text
    assert "Please wait while Test BBS reloads." in text
    # Nothing cut after it: the last colour reset came whole.
    assert raw.rstrip(b"\r\n").endswith(b"\x1b[0m")
