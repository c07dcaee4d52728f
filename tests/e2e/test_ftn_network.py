"""One wall across two boards over FTN echomail, with the FTN software from
Debian's packages: crashmail tosses and scans each board's JAM echo area,
binkd carries the packets between the boards over localhost TCP.

Board A's caller adds a line; A scans, polls B, and B tosses; board B's
`scrawl --sync` then shows the line after B's own. A hostile post written
as a third board would write it arrives harmless."""
import os
import shutil
import socket
import subprocess
import time

import pytest

from harness import BIN, Door, make_install, read_bytes

ADDR = {"a": "21:1/100", "b": "21:1/101"}
OTHER = {"a": "b", "b": "a"}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def crashmail_prefs(ftn, me, peer):
    return f"""SYSOP "Sam Sysop"
LOGFILE "{ftn}/log/crashmail.log"
LOGLEVEL 5
DUPEFILE "{ftn}/dupes" 200
DUPEMODE BAD
INBOUND "{ftn}/in"
OUTBOUND "{ftn}/out"
TEMPDIR "{ftn}/tmp"
CREATEPKTDIR "{ftn}/tmp"
PACKETDIR "{ftn}/pkt"
STATSFILE "{ftn}/stats"
DEFAULTZONE 21
AKA {me}.0
DOMAIN "fsxnet"
NODE {peer}.0 "" "" AUTOADD
JAM_HIGHWATER
NETMAIL "NETMAIL" {me}.0 MSG "{ftn}/netmail"
AREA "BAD" {me}.0 MSG "{ftn}/bad"
AREA "FSX_DAT" {me}.0 JAM "{ftn}/msgs/fsx_dat"
EXPORT {peer}.0
"""


def binkd_config(ftn, me, peer, name, port, peer_port):
    return f"""log {ftn}/log/binkd.log
loglevel 4
domain fsxnet {ftn}/out 21
address {me}@fsxnet
sysname "{name}"
sysop "Sam Sysop"
location "Loopback"
nodeinfo 115200,TCP,BINKP
iport {port}
inbound {ftn}/in
inbound-nonsecure {ftn}/in
node {peer}@fsxnet 127.0.0.1:{peer_port} -
pid-file {ftn}/binkd.pid
"""


class Board:
    """One installation of the door with its FTN software's files."""

    def __init__(self, key, ports):
        self.key = key
        self.name = f"Board {key.upper()}"
        ini = (f"# the inter-board wall\nibol_jam = ftn/msgs/fsx_dat\n"
               f"ibol_address = {ADDR[key]}\nibol_source = {self.name}\n")
        self.dir = make_install({"SCRAWL.INI": ini.encode()})
        self.ftn = os.path.join(self.dir, "ftn")
        for sub in ("in", "out", "tmp", "pkt", "netmail", "bad", "log", "msgs"):
            os.makedirs(os.path.join(self.ftn, sub))
        peer = OTHER[key]
        self.prefs = os.path.join(self.ftn, "crashmail.prefs")
        with open(self.prefs, "w") as f:
            f.write(crashmail_prefs(self.ftn, ADDR[key], ADDR[peer]))
        self.binkd_cfg = os.path.join(self.ftn, "binkd.cfg")
        with open(self.binkd_cfg, "w") as f:
            f.write(binkd_config(self.ftn, ADDR[key], ADDR[peer], self.name, ports[key],
                                 ports[peer]))
        self.server = None

    def crashmail(self, *args):
        r = subprocess.run(["crashmail", "SETTINGS", self.prefs, *args], capture_output=True,
                           text=True, timeout=60)
        assert r.returncode == 0, r.stdout + r.stderr
        return r.stdout

    def serve(self):
        self.server = subprocess.Popen(["binkd", "-s", self.binkd_cfg], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)

    def poll(self, peer):
        r = subprocess.run(["binkd", "-p", "-P", f"{ADDR[peer.key]}@fsxnet", self.binkd_cfg],
                           capture_output=True, text=True, timeout=60)
        assert r.returncode == 0, r.stdout + r.stderr

    def stop(self):
        if self.server and self.server.poll() is None:
            self.server.terminate()
            self.server.wait(10)

    def sync(self):
        r = subprocess.run([BIN, "--sync", "SCRAWL.CFG"], cwd=self.dir, capture_output=True,
                           timeout=30)
        assert r.returncode == 0, r.stdout + r.stderr
        return r.stdout.decode()

    def wall(self):
        return read_bytes(os.path.join(self.dir, "SCRAWL.DTA")).split(b"\r\n")[:10]

    def file(self, name):
        return read_bytes(os.path.join(self.dir, name))

    def add_line(self, text):
        """A local visit that adds text to the wall."""
        door = Door(["LOCAL"], cwd=self.dir)
        t = door.sysop
        try:
            t.wait_for("Press <ENTER> to Continue")
            t.send("\r")
            t.wait_for("Would you like to add to the wall [Y/n]?")
            t.send("y")
            t.wait_for(">--------1---------2")
            t.type(text + "\r")
            t.wait_for("Would you like to view the wall [Y/n]?")
            t.send("n")
            t.wait_for("Press <ENTER> to Continue")
            t.send("\r")
            assert door.wait() == 0
        finally:
            door.close()


def wait_for_port(port, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            with socket.create_connection(("127.0.0.1", port), 0.2):
                return
        except OSError:
            time.sleep(0.05)
    raise AssertionError(f"binkd never listened on {port}")


def carry(src, dst):
    """src scans its echo area, polls dst over binkp, and dst tosses."""
    src.crashmail("SCAN")
    src.poll(dst)
    dst.crashmail("TOSS")


@pytest.fixture
def boards():
    for tool in ("crashmail", "crashwrite", "binkd"):
        assert shutil.which(tool), f"{tool} is missing: run tools/setup.sh"
    ports = {"a": free_port(), "b": free_port()}
    a, b = Board("a", ports), Board("b", ports)
    a.serve()
    b.serve()
    try:
        wait_for_port(ports["a"])
        wait_for_port(ports["b"])
        yield a, b
    finally:
        a.stop()
        b.stop()


def test_a_line_added_on_one_board_shows_on_the_other(boards):
    a, b = boards
    b_before = b.wall()
    b.add_line("Board B was here first")
    a.add_line("Hello from board A, {over{ the wire")
    carry(a, b)
    assert b.sync() == "scrawl: 1 line from other boards\n"
    assert b.wall() == b_before[2:] + [b"Board B was here first", b"Hello from board A, over the wire"]
    assert b" Hello from board A, over the wire" in b.file("BULL.BLT").split(b"\r\n")
    # Nothing twice: the same toss seen again adds nothing.
    assert b.sync() == "scrawl: 0 lines from other boards\n"
    # And back: B's line reaches A at the start of a visit there, and A's
    # own post does not come home.
    carry(b, a)
    a.add_line("Board A again")
    assert a.wall()[-3:] == [b"Hello from board A, {over{ the wire", b"Board B was here first",
                             b"Board A again"]


def test_a_hostile_post_arrives_harmless(boards):
    _, b = boards
    drop = os.path.join(b.ftn, "drop")
    os.makedirs(drop)
    body = os.path.join(b.ftn, "hostile.txt")
    evil = b"\x1b[2J\x1b[31m|12@HANGUP@ " + b"X" * 300
    with open(body, "wb") as f:
        f.write(b"Author: Mallory\rSource: Evil BBS\rOneliner: " + evil + b"\r")
    r = subprocess.run(["crashwrite", "DIR", drop, "FROMNAME", "Mallory", "FROMADDR", "21:1/102",
                        "TONAME", "IBBS1LINE", "SUBJECT", "InterBBS Oneliner", "AREA", "FSX_DAT",
                        "ORIGIN", "Evil BBS (21:1/102)", "TEXT", body, "PKTTOADDR", ADDR["b"]],
                       capture_output=True, text=True, timeout=30)
    assert r.returncode == 0, r.stdout + r.stderr
    b.crashmail("TOSSDIR", drop, "NOSECURITY")
    assert b.sync() == "scrawl: 1 line from other boards\n"
    line = b.wall()[-1]
    assert line == b"@HANGUP@ " + b"X" * 66
    for name in ("BULLG.BLT", "BULL.BLT", "BULL@.BLT", "BULLR.BLT"):
        data = b.file(name)
        assert b"@HANGUP@" not in data and b"@ HANGUP@" in data, name
        assert b"\x1b[2J" not in data and b"|12" not in data, name
