"""One wall across boards over FTN echomail: crashmail (built from
Debian's source with unsigned chars, see tools/build_crashmail.sh) tosses
and scans each board's JAM echo area, binkd carries the packets between
the boards over localhost TCP.

Lines of 70 characters, several in a row, go both ways between two boards
and through a hub to a third; none arrives twice or comes back. A hostile
post arrives harmless, and a broken base ends a `--sync` at once with a
line that says why."""
import os
import subprocess

import pytest

from ftn import Board, carry, fetch, free_port
from harness import BIN


def long_line(board, n):
    """A line of 70 characters, told apart by its board and number."""
    head = f"{board} line {n}: "
    return head + "".join(chr(ord("a") + (i % 26)) for i in range(70 - len(head)))


def network(*names):
    boards = [Board(f"21:1/{100 + i}", name, free_port()) for i, name in enumerate(names)]
    return boards


@pytest.fixture
def started():
    running = []

    def start(*boards):
        for b in boards:
            b.serve()
            running.append(b)
        for b in boards:
            b.wait_listening()
        return boards

    yield start
    for b in running:
        b.stop()


def test_long_lines_in_a_row_go_both_ways(started):
    a, b = network("Board A", "Board B")
    a.link(b)
    started(a, b)
    b_before = b.wall()
    b.add_lines("Board B was here first")
    mine = [long_line("A", n) for n in range(3)]
    a.add_lines(*mine)
    carry(a, b)
    assert b.sync() == "scrawl: 3 lines from other boards\n"
    assert b.wall() == b_before[4:] + [b"Board B was here first"] + [m.encode() for m in mine]
    assert b" " + mine[2].encode() in b.file("BULL.BLT").split(b"\r\n")
    assert b.sync() == "scrawl: 0 lines from other boards\n"

    theirs = [long_line("B", n) for n in range(3)]
    b.add_lines(*theirs)
    carry(b, a)
    # B's first line went with these; A's own posts do not come home.
    assert a.sync() == "scrawl: 4 lines from other boards\n"
    assert a.wall()[-7:] == ([m.encode() for m in mine] + [b"Board B was here first"] +
                             [t.encode() for t in theirs])
    # Another round both ways carries nothing new.
    carry(a, b)
    carry(b, a)
    assert a.sync() == "scrawl: 0 lines from other boards\n"
    assert b.sync() == "scrawl: 0 lines from other boards\n"
    assert len(a.ids()) == 4 and len(b.ids()) == 3


def test_three_boards_through_a_hub(started):
    a, hub, b = network("Board A", "The Hub", "Board B")
    a.link(hub)
    b.link(hub)
    started(a, hub, b)
    posted = {}
    for board in (a, hub, b):
        posted[board.name] = [long_line(board.name.split()[-1], n) for n in range(2)]
        board.add_lines(*posted[board.name])
    for _ in range(2):  # a second round finds nothing more to carry
        carry(a, hub)
        carry(b, hub)
        hub.crashmail("SCAN")
        fetch(a, hub)
        fetch(b, hub)
        for board in (a, hub, b):
            board.sync()
    for board in (a, hub, b):
        others = [l.encode() for name, lines in posted.items() if name != board.name for l in lines]
        wall = board.wall()
        assert sorted(l for l in wall if l in others) == sorted(others), board.name
        for own in posted[board.name]:
            assert wall.count(own.encode()) == 1, board.name  # its own, once: not echoed back
        assert len(board.ids()) == len(others), board.name


def test_a_hostile_post_arrives_harmless(started):
    a, b = network("Board A", "Board B")
    a.link(b)
    drop = os.path.join(b.ftn, "drop")
    os.makedirs(drop)
    body = os.path.join(b.ftn, "hostile.txt")
    evil = b"\x1b[2J\x1b[31m|12@HANGUP@ \x1b]0;title\x07\x01h\t" + b"X" * 300
    with open(body, "wb") as f:
        f.write(b"Author: Mallory\rSource: Evil BBS\rOneliner: " + evil + b"\r")
    r = subprocess.run([os.path.join(b.tools, "crashwrite"), "DIR", drop, "FROMNAME", "Mallory",
                        "FROMADDR", "21:1/102", "TONAME", "IBBS1LINE", "SUBJECT",
                        "InterBBS Oneliner", "AREA", "FSX_DAT", "ORIGIN", "Evil BBS (21:1/102)",
                        "TEXT", body, "PKTTOADDR", b.address],
                       capture_output=True, text=True, timeout=30)
    assert r.returncode == 0, r.stdout + r.stderr
    b.configure()
    b.crashmail("TOSSDIR", drop, "NOSECURITY")
    assert b.sync() == "scrawl: 1 line from other boards\n"
    line = b.wall()[-1]
    assert line == b"@HANGUP@  " + b"X" * 65
    for name in ("BULLG.BLT", "BULL.BLT", "BULL@.BLT", "BULLR.BLT"):
        data = b.file(name)
        assert b"@HANGUP@" not in data and b"@ HANGUP@" in data, name
        assert b"\x1b[2J" not in data and b"|12" not in data and b"title" not in data, name


def fifo(ext):
    def make(base):
        os.unlink(base + ext)
        os.mkfifo(base + ext)
    return make


def dangling(ext):
    def make(base):
        os.unlink(base + ext)
        os.symlink("gone" + ext, base + ext)
    return make


def corrupt_header(base):
    """The newest message's header loses its signature."""
    with open(base + ".jdx", "rb") as f:
        at = int.from_bytes(f.read()[-4:], "little")
    with open(base + ".jhr", "r+b") as f:
        f.seek(at)
        f.write(b"XXXX")


def far_behind(base):
    """Ten million empty index records after the door's last look."""
    with open(base + ".jdx", "rb") as f:
        index = f.read()
    with open(base + ".jdx", "r+b") as f:
        f.truncate(10_000_000 * 8)
        f.seek(0, os.SEEK_END)
        f.write(index)


@pytest.mark.parametrize("broken,says", [
    (fifo(".jhr"), b"no lines taken from other boards: ftn/msgs/fsx_dat.jhr: is a FIFO, not a file"),
    (fifo(".jdt"), b"no lines taken from other boards: ftn/msgs/fsx_dat.jdt: is a FIFO, not a file"),
    (fifo(".jdx"), b"no lines taken from other boards: ftn/msgs/fsx_dat.jdx: is a FIFO, not a file"),
    (fifo(".jlr"), b"no lines taken from other boards: ftn/msgs/fsx_dat.jlr: is a FIFO, not a file"),
    (dangling(".jdx"), b"no lines taken from other boards: ftn/msgs/fsx_dat.jdx: is a dangling symbolic link"),
    (corrupt_header, b"1 broken message in ftn/msgs/fsx_dat skipped"),
    (far_behind, b"998 broken messages in ftn/msgs/fsx_dat skipped"),
], ids=["fifo-jhr", "fifo-jdt", "fifo-jdx", "fifo-jlr", "dangling-jdx", "corrupt-header",
         "far-behind"])
def test_a_broken_base_ends_the_look_at_once_and_says_so(broken, says):
    """The timeout guards against a hang; a FIFO used to block for good."""
    (a,) = network("Board A")
    a.add_lines("one", "two")  # its own posts make the base
    broken(os.path.join(a.ftn, "msgs/fsx_dat"))
    r = subprocess.run([BIN, "--sync", "SCRAWL.CFG"], cwd=a.dir, capture_output=True, timeout=10)
    assert b"Inter-board wall: " + says in r.stderr, r.stderr
    assert b"Inter-board wall: " + says in a.file("LINTEL.ERR")
    assert not os.path.lexists(os.path.join(a.ftn, "msgs/gone.jdx"))
