"""The sysop's commands on an installation, as typed at a shell: --list and
--remove, their exit statuses; run by root, the files left to the
installation's owner, and nothing outside it reached through its links,
by a command or by a visit."""
import fcntl
import os
import subprocess
import tempfile
import time

import pytest

from harness import (BIN, Door, Terminal, add_line_locally, add_refused_line, make_install,
                     read_bytes)
from test_remote_visit import door_sys

CFG = b"DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n"


def run(args, cwd, lang="C.UTF-8"):
    env = dict(os.environ, LANG=lang)
    env.pop("LC_ALL", None)
    env.pop("LC_CTYPE", None)
    return subprocess.run([BIN] + args, cwd=cwd, capture_output=True, timeout=20,
                          stdin=subprocess.DEVNULL, env=env)


def wall_lines(d):
    return read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")[:10]


def test_list_then_remove_a_line():
    d = make_install({"SCRAWL.DTA": b"".join(b"line %d\r\n" % n for n in range(1, 10)) +
                      b"caf\x82 @au@ lait\r\n"})
    p = run(["--list", "SCRAWL.CFG"], d)
    assert p.returncode == 0, p.stderr
    listed = p.stdout.decode("utf-8").splitlines()
    assert listed[0] == "  1  line 1"
    assert listed[9] == " 10  caf\u00e9 @au@ lait"
    # The text as listed on a UTF-8 terminal names the line.
    p = run(["--remove", "10", "SCRAWL.CFG", "caf\u00e9 @au@ lait"], d)
    assert p.returncode == 0, p.stderr
    assert p.stdout == "scrawl: removed line 10: \"caf\u00e9 @au@ lait\"\n".encode()
    assert wall_lines(d) == [b""] + [b"line %d" % n for n in range(1, 10)]
    assert b"line 9" in read_bytes(os.path.join(d, "BULL.BLT"))
    assert b"caf" not in read_bytes(os.path.join(d, "BULL.BLT"))
    # On a terminal of another charset the bytes are shown as they are.
    p = run(["--list", "SCRAWL.CFG"], d, lang="C")
    assert p.stdout.splitlines()[1] == b"  2  line 1"


@pytest.mark.parametrize("args,status", [
    (["--remove", "0", "SCRAWL.CFG"], 2),
    (["--remove", "eleven", "SCRAWL.CFG"], 2),
    (["--remove", "3"], 2),
    (["--remove", "3", "SCRAWL.CFG", "not line 3"], 1),
    (["--list"], 2),
])
def test_bad_arguments_change_nothing(args, status):
    d = make_install()
    before = {n: read_bytes(os.path.join(d, n)) for n in os.listdir(d)}
    p = run(args, d)
    assert p.returncode == status
    assert p.stdout == b""
    assert p.stderr.startswith(b"scrawl: ")
    assert {n: read_bytes(os.path.join(d, n)) for n in os.listdir(d)} == before


NOBODY = 65534
AS_NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def nobodys_install(extra=None):
    """A scratch installation owned by nobody, as a host's user would own it."""
    d = make_install(extra)
    os.chmod(d, 0o755)
    for top, dirs, files in os.walk(d):
        for name in dirs + files + ["."]:
            os.chown(os.path.join(top, name), NOBODY, NOBODY)
    return d


def as_root(args, d):
    """A sysop command run by root's crontab, under a host's umask 077."""
    return subprocess.run([BIN] + args, cwd=d, capture_output=True, timeout=20,
                          stdin=subprocess.DEVNULL, preexec_fn=lambda: os.umask(0o077))


def add_as_nobody(d, text):
    add_line_locally(d, text, args=AS_NOBODY[1:] + [BIN, "LOCAL"], program=AS_NOBODY[0])


@pytest.mark.skipif(os.geteuid() != 0, reason="needs root")
def test_root_commands_leave_the_installation_to_its_owner():
    d = nobodys_install({"SCRAWL.INI": b"ibol_jam = msgs/fsx_dat\nibol_address = 21:1/100\n"
                                       b"web_page = wall.html\nweb_json = wall.json\n"})
    os.mkdir(os.path.join(d, "msgs"))
    with open(os.path.join(d, "msgs/fsx_dat.jhr"), "wb") as f:   # an empty base, as tossed
        f.write(b"JAM\0" + bytes(1020))
    for name in ("msgs", "msgs/fsx_dat.jhr"):
        os.chown(os.path.join(d, name), NOBODY, NOBODY)
    os.chmod(os.path.join(d, "SCRAWL.DTA"), 0o664)
    for args in (["--sync", "SCRAWL.CFG"], ["--web", "SCRAWL.CFG"],
                 ["--remove", "5", "SCRAWL.CFG"], ["--list", "SCRAWL.CFG"]):
        p = as_root(args, d)
        assert p.returncode == 0, (args, p.stderr)
    # Made by root, each file is the owner's: the private ones with the
    # wall's mode, the ones hosts and web servers read readable by all.
    shown = {"BULL.BLT", "BULLG.BLT", "BULL@.BLT", "BULLR.BLT", "wall.html", "wall.json"}
    for name in ("SCRAWL.LCK", "SCRAWL.SRC", "SCRAWL.DTA") + tuple(shown):
        st = os.stat(os.path.join(d, name))
        mode = 0o644 if name in shown else 0o664
        assert (st.st_uid, st.st_gid, st.st_mode & 0o7777) == (NOBODY, NOBODY, mode), name
    assert all(os.stat(os.path.join(d, n)).st_uid == NOBODY for n in os.listdir(d))
    add_as_nobody(d, "the owner adds after root")
    assert wall_lines(d)[-1] == b"the owner adds after root"
    assert b"the owner adds after root" in read_bytes(os.path.join(d, "BULL.BLT"))
    # Root's command on a wall root cannot become the owner of names it.
    os.rename(os.path.join(d, "SCRAWL.DTA"), os.path.join(d, "GONE.DTA"))
    p = as_root(["--list", "SCRAWL.CFG"], d)
    assert p.returncode == 1
    assert os.path.join(d, "SCRAWL.DTA").encode() + b": No such file" in p.stderr, p.stderr


@pytest.mark.skipif(os.geteuid() != 0, reason="needs root")
def test_links_planted_during_roots_lock_wait_reach_nothing_outside():
    d = nobodys_install({"SCRAWL.IDS": b""})
    hidden = tempfile.mkdtemp(prefix="scrawl-root-")   # root's own, 0700
    secret = os.path.join(hidden, "secret")
    shown = tempfile.mkdtemp(prefix="scrawl-root-")
    os.chmod(shown, 0o755)
    roots = os.path.join(shown, "roots")
    for path, mode in ((secret, 0o600), (roots, 0o644)):
        with open(path, "wb") as f:
            f.write(b"root's own\n")
        os.chmod(path, mode)
    lock = os.path.join(d, "SCRAWL.LCK")
    with open(lock, "wb"):
        pass
    os.chown(lock, NOBODY, NOBODY)
    with open(lock, "r+b") as held:                    # another node holds the wall
        fcntl.lockf(held, fcntl.LOCK_EX)
        p = subprocess.Popen([BIN, "--remove", "5", "SCRAWL.CFG"], cwd=d,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        end = time.monotonic() + 10
        while not any(n.startswith(".SCRAWL.CHG") for n in os.listdir(d)):
            assert time.monotonic() < end and p.poll() is None, "root's --remove never waited"
            time.sleep(0.02)
        # Meanwhile the installation's user plants links to root's files.
        for name, target in (("SCRAWL.IDS", secret), ("BULLG.BLT", roots)):
            link = os.path.join(d, name)
            if os.path.exists(link):
                os.remove(link)
            os.symlink(target, link)
            os.lchown(link, NOBODY, NOBODY)
    out, err = p.communicate(timeout=20)
    assert p.returncode == 1, (out, err)
    assert roots.encode() + b": Permission denied (error 70)" in err, err
    for path, mode in ((secret, 0o600), (roots, 0o644)):
        st = os.stat(path)
        assert (st.st_uid, st.st_gid, st.st_mode & 0o7777) == (0, 0, mode), path
        assert read_bytes(path) == b"root's own\n"
    assert os.listdir(hidden) == ["secret"] and os.listdir(shown) == ["roots"]


@pytest.mark.skipif(os.geteuid() != 0, reason="needs root")
def test_a_visit_run_by_root_refuses_a_planted_link_to_roots_file():
    d = nobodys_install({"DOOR.SYS": door_sys(), "SCRAWL.CFG": CFG})
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA"))
    shown = tempfile.mkdtemp(prefix="scrawl-root-")
    roots = os.path.join(shown, "roots")
    with open(roots, "wb") as f:
        f.write(b"root's own\n")
    link = os.path.join(d, "BULLG.BLT")
    os.symlink(roots, link)
    os.lchown(link, NOBODY, NOBODY)
    caller = Terminal("cp437")
    door = Door(["SCRAWL.CFG"], cwd=d, sysop=False, env={"LINTEL_COM1": caller.slave_path})
    try:
        rc, err, screen = add_refused_line(door, caller, "through the owner's link")
    finally:
        door.close()
        caller.close()
    assert rc == 1
    assert "Your line could not be added to the wall." in screen
    assert f"{link}: is a symbolic link of user {NOBODY} to a file of user 0" in err, err
    assert read_bytes(roots) == b"root's own\n"
    assert read_bytes(os.path.join(d, "SCRAWL.DTA")) == wall
    # The host's drop file is still written back, as root.
    assert read_bytes(os.path.join(d, "DOOR.SYS")).split(b"\r\n")[0] == b"COM1:"


@pytest.mark.skipif(os.geteuid() != 0, reason="needs root")
def test_a_visit_run_by_root_leaves_what_it_makes_to_the_owner():
    d = nobodys_install({"SCRAWL.INI": b"web_page = www/wall.html\n"})
    mask = os.umask(0o077)                           # the host's
    try:
        add_line_locally(d, "root's host adds")
    finally:
        os.umask(mask)
    shown = {"BULL.BLT", "BULLG.BLT", "BULL@.BLT", "BULLR.BLT", "www/wall.html"}
    for name in ("SCRAWL.LCK", "SCRAWL.SRC", "SCRAWL.DTA", "www") + tuple(shown):
        st = os.stat(os.path.join(d, name))
        mode = {"www": 0o755}.get(name, 0o644)
        assert (st.st_uid, st.st_gid, st.st_mode & 0o7777) == (NOBODY, NOBODY, mode), name
    add_as_nobody(d, "and so does its owner")
    assert wall_lines(d)[-2:] == [b"root's host adds", b"and so does its owner"]
