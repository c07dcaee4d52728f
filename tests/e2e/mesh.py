"""Boards each in a network namespace of its own, on one bridge, around two
hubs: the ends of each hub link to it alone, the hubs to each other. Only
namespaces made here are touched, and only the test addresses 10.201.0.x
inside them; the names carry the process id, so runs side by side do not
meet. A partition between the hubs is an nftables table in the first hub's
namespace that drops what goes to or comes from the other.

One mail run: every end tosses and scans and calls its hub, which tosses
and scans what came at once; the first hub calls the second, and both
toss and scan; every end calls its hub and tosses; then every board's door
takes the new posts (`scrawl --sync`). A hub tosses after each call because
binkd takes a file whose name and size match one still in its inbound for
the same file, and crashmail names packets by the second: two ends'
packets of one second and one size would be one."""
import os
import re
import subprocess

from ftn import Board

PORT = 24554


def ip(*args):
    subprocess.run(["ip", *args], check=True, capture_output=True, timeout=30)


class Mesh:
    def __init__(self, count):
        assert count >= 4
        tag = str(os.getpid())
        self.switch = f"scw{tag}s"
        self.spaces = []
        ip("netns", "add", self.switch)
        ip("-n", self.switch, "link", "add", "br0", "type", "bridge")
        ip("-n", self.switch, "link", "set", "br0", "up")
        self.boards = []
        for i in range(count):
            ns = f"scw{tag}n{i}"
            ip("netns", "add", ns)
            self.spaces.append(ns)
            inside, outside = f"v{tag}n{i}", f"w{tag}n{i}"
            ip("link", "add", inside, "netns", ns, "type", "veth", "peer", "name", outside,
               "netns", self.switch)
            ip("-n", self.switch, "link", "set", outside, "master", "br0", "up")
            host = f"10.201.0.{i + 1}"
            ip("-n", ns, "addr", "add", f"{host}/24", "dev", inside)
            ip("-n", ns, "link", "set", inside, "up")
            ip("-n", ns, "link", "set", "lo", "up")
            name = "Hub One" if i == 0 else "Hub Two" if i == 1 else f"End {i - 1:02d}"
            self.boards.append(Board(f"21:1/{100 + i}", name, PORT, host,
                                     wrap=["ip", "netns", "exec", ns]))
        self.hubs = self.boards[:2]
        self.ends = self.boards[2:]
        self.hubs[0].link(self.hubs[1])
        for i, end in enumerate(self.ends):
            end.hub = self.hubs[i % 2]
            end.link(end.hub)
        for b in self.boards:
            b.serve()
        for b in self.boards:
            b.wait_listening()

    def side(self, board):
        """0 or 1: the hub a board hangs from."""
        return self.hubs.index(board) if board in self.hubs else self.hubs.index(board.hub)

    def partition(self):
        a, b = self.hubs
        rules = (f"table inet partition {{\n"
                 f"  chain in {{ type filter hook input priority 0; ip saddr {b.host} drop; }}\n"
                 f"  chain out {{ type filter hook output priority 0; ip daddr {b.host} drop; }}\n"
                 f"}}\n")
        subprocess.run([*a.wrap, "nft", "-f", "-"], input=rules, text=True, check=True,
                       capture_output=True, timeout=30)

    def heal(self):
        subprocess.run([*self.hubs[0].wrap, "nft", "delete", "table", "inet", "partition"],
                       check=True, capture_output=True, timeout=30)

    def mail_run(self):
        """One mail run; returns the lines each board's door took."""
        for end in self.ends:
            end.crashmail("TOSS", "SCAN")
            end.poll(end.hub)
            end.hub.crashmail("TOSS", "SCAN")
        self.hubs[0].poll(self.hubs[1], check=False, give_up=5)  # fails while cut apart
        for hub in self.hubs:
            hub.crashmail("TOSS", "SCAN")
        for end in self.ends:
            end.poll(end.hub)
            end.crashmail("TOSS")
        taken = {}
        for b in self.boards:
            out = b.sync()
            taken[b.name] = int(re.match(r"scrawl: (\d+) line", out).group(1))
        return taken

    def close(self):
        for b in self.boards:
            b.stop()
        for ns in self.spaces + [self.switch]:
            subprocess.run(["ip", "netns", "del", ns], capture_output=True, timeout=30)


def posts_seen(board):
    """Addresses of the posts a board took, by their MSGIDs, in order."""
    return [i.split(b" ")[0].decode() for i in board.ids()]


def check_taken(mesh, posted):
    """Every board has taken each post of the others once, and none of its
    own; posted maps a board to the number of its posts that must be in."""
    for b in mesh.boards:
        seen = posts_seen(b)
        assert b.address not in seen, f"{b.name} took its own post back"
        for other, n in posted.items():
            if other is not b:
                assert seen.count(other.address) == n, (b.name, other.name, seen)
        assert not os.listdir(os.path.join(b.ftn, "bad")), f"{b.name} had doubles or bad mail"


def run_scenario(mesh, log=lambda text: None):
    """Posts before, during and after a partition between the hubs; returns
    the runs it took and the time from healing until every post was in."""
    import time
    posted = {b: 0 for b in mesh.boards}
    taken = {b.name: 0 for b in mesh.boards}
    run_times = []

    def run():
        began = time.monotonic()
        for name, n in mesh.mail_run().items():
            taken[name] += n
        run_times.append(time.monotonic() - began)

    # Half the boards post, a run; the other half, a run: a wall of ten
    # keeps every new post of one run.
    start = time.monotonic()
    for half in (mesh.boards[0::2], mesh.boards[1::2]):
        for b in half:
            b.add_lines(f"{b.name} says hello")
            posted[b] += 1
        run()
    check_taken(mesh, posted)
    log(f"connected: every post in after one run each ({time.monotonic() - start:.1f} s)")

    mesh.partition()
    for b in mesh.boards:
        b.add_lines(f"{b.name} posts while cut off")
    for _ in range(2):
        run()
    for b in mesh.boards:  # its own side's posts only
        seen = posts_seen(b)
        for other in mesh.boards:
            if other is not b:
                want = posted[other] + (mesh.side(other) == mesh.side(b))
                assert seen.count(other.address) == want, (b.name, other.name, seen)
    for b in mesh.boards:
        posted[b] += 1
    log("partitioned: each side's posts in, none across, after two runs")

    mesh.heal()
    healed = time.monotonic()
    runs = 0
    while True:
        runs += 1
        run()
        try:
            check_taken(mesh, posted)
            break
        except AssertionError:
            if runs >= 3:
                raise
    elapsed = time.monotonic() - healed
    for b in mesh.boards:
        assert taken[b.name] == len(b.ids()), b.name  # the import lines count each once
    log(f"healed: every post on every board after {runs} run(s), {elapsed:.1f} s")
    return {"runs_after_heal": runs, "seconds_after_heal": elapsed,
            "seconds_total": time.monotonic() - start, "boards": len(mesh.boards),
            "runs": len(run_times), "run_seconds": sorted(run_times)[len(run_times) // 2],
            "posts": sum(posted.values())}
