"""Boards of an FTN network for the inter-board wall's tests: each board is
an installation of the door with its own crashmail (the one
tools/build_crashmail.sh builds from Debian's source, unless
SCRAWL_CRASHMAIL_DIR names another) and binkd, linked to its peers by
binkp over TCP. A board may live in a network namespace of its own (wrap
is then the `ip netns exec` prefix and host its address there)."""
import os
import signal
import socket
import subprocess
import time

from harness import BIN, SOURCE, add_line_locally, make_install, read_bytes


def crashmail_dir():
    """The directory of the crashmail programs the tests use."""
    given = os.environ.get("SCRAWL_CRASHMAIL_DIR")
    if given:
        return given
    r = subprocess.run([os.path.join(SOURCE, "tools/build_crashmail.sh")], capture_output=True,
                       text=True, timeout=600)
    assert r.returncode == 0, "tools/build_crashmail.sh failed:\n" + r.stderr
    return r.stdout.strip()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def crashmail_prefs(ftn, me, peers):
    nodes = "".join(f'NODE {p}.0 "" "" AUTOADD\n' for p in peers)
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
{nodes}JAM_HIGHWATER
NETMAIL "NETMAIL" {me}.0 MSG "{ftn}/netmail"
AREA "BAD" {me}.0 MSG "{ftn}/bad"
AREA "FSX_DAT" {me}.0 JAM "{ftn}/msgs/fsx_dat"
EXPORT {" ".join(p + ".0" for p in peers)}
"""


def binkd_config(ftn, me, name, port, peers):
    nodes = "".join(f"node {a}@fsxnet {host}:{p} -\n" for a, (host, p) in peers.items())
    return f"""log {ftn}/log/binkd.log
loglevel 4
domain fsxnet {ftn}/out 21
address {me}@fsxnet
sysname "{name}"
sysop "Sam Sysop"
location "Test network"
nodeinfo 115200,TCP,BINKP
iport {port}
inbound {ftn}/in
inbound-nonsecure {ftn}/in
{nodes}pid-file {ftn}/binkd.pid
"""


class Board:
    """One installation of the door with its FTN software's files."""

    def __init__(self, address, name, port, host="127.0.0.1", wrap=()):
        self.address, self.name, self.port, self.host = address, name, port, host
        self.wrap = list(wrap)
        self.peers = {}  # address -> Board
        ini = (f"# the inter-board wall\nibol_jam = ftn/msgs/fsx_dat\n"
               f"ibol_address = {address}\nibol_source = {name}\n")
        self.dir = make_install({"SCRAWL.INI": ini.encode()})
        self.ftn = os.path.join(self.dir, "ftn")
        for sub in ("in", "out", "tmp", "pkt", "netmail", "bad", "log", "msgs"):
            os.makedirs(os.path.join(self.ftn, sub))
        self.prefs = os.path.join(self.ftn, "crashmail.prefs")
        self.binkd_cfg = os.path.join(self.ftn, "binkd.cfg")
        self.server = None
        self.last_run = 0
        self.tools = crashmail_dir()

    def link(self, other):
        self.peers[other.address] = other
        other.peers[self.address] = self

    def configure(self):
        with open(self.prefs, "w") as f:
            f.write(crashmail_prefs(self.ftn, self.address, list(self.peers)))
        with open(self.binkd_cfg, "w") as f:
            f.write(binkd_config(self.ftn, self.address, self.name, self.port,
                                 {a: (b.host, b.port) for a, b in self.peers.items()}))

    def crashmail(self, *args):
        # crashmail names a packet by the second and a count of its own run,
        # and moves it over a waiting one of the same name: a run that
        # starts in the second another one ended can lose that one's mail.
        # (Its seconds are the kernel's coarse clock, a few ms behind.)
        while int(time.time() - 0.05) <= self.last_run:
            time.sleep(0.02)
        r = subprocess.run([*self.wrap, os.path.join(self.tools, "crashmail"), "SETTINGS",
                            self.prefs, *args], capture_output=True, text=True, timeout=60)
        self.last_run = int(time.time())
        assert r.returncode == 0, r.stdout + r.stderr
        return r.stdout

    def serve(self):
        self.configure()
        self.server = subprocess.Popen([*self.wrap, "binkd", "-s", self.binkd_cfg],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait_listening(self, timeout=10.0):
        probe = [*self.wrap, "python3", "-c",
                 "import socket,sys; socket.create_connection((sys.argv[1], int(sys.argv[2])), 0.2)",
                 self.host, str(self.port)]
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if subprocess.run(probe, capture_output=True).returncode == 0:
                return
            time.sleep(0.05)
        raise AssertionError(f"binkd of {self.name} never listened on {self.port}")

    def poll(self, peer, check=True, give_up=60):
        """One call to peer; a call that gets through to nobody is given up
        after give_up seconds (binkd itself would call again and again)."""
        p = subprocess.Popen([*self.wrap, "binkd", "-p", "-P", f"{peer.address}@fsxnet",
                              self.binkd_cfg], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             start_new_session=True)
        try:
            out, _ = p.communicate(timeout=give_up)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)  # its caller child too, stuck in connect
            p.communicate(timeout=10)
            # The busy flags of the call it was making stay behind.
            for name in os.listdir(os.path.join(self.ftn, "out")):
                if name.endswith((".bsy", ".csy")):
                    os.unlink(os.path.join(self.ftn, "out", name))
            assert not check, f"{self.name} could not call {peer.name}"
            return False
        if check:
            assert p.returncode == 0, out.decode(errors="replace")
        return p.returncode == 0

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

    def ids(self):
        """The ids of the posts taken in, oldest first (SCRAWL.IDS)."""
        path = os.path.join(self.dir, "SCRAWL.IDS")
        if not os.path.exists(path):
            return []
        return [l for l in read_bytes(path).split(b"\r\n")[1:] if l]

    def file(self, name):
        return read_bytes(os.path.join(self.dir, name))

    def add_lines(self, *texts):
        """A local visit for each text that adds it to the wall."""
        for text in texts:
            # Until the first post or toss makes the base, each visit's
            # start says it is not there.
            made = os.path.exists(os.path.join(self.ftn, "msgs", "fsx_dat.jhr"))
            add_line_locally(self.dir, text, notices=0 if made else 1)


def carry(src, dst):
    """src scans its echo area and polls dst over binkp; dst tosses (and,
    a hub, packs what it forwards for its other links)."""
    src.crashmail("SCAN")
    src.poll(dst)
    dst.crashmail("TOSS")


def fetch(board, hub):
    """board polls hub and tosses what it brought."""
    board.poll(hub)
    board.crashmail("TOSS")
