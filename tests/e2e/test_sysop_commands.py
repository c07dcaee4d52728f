"""The sysop's commands on an installation, as typed at a shell: --list and
--remove, their exit statuses, and the files left to the installation's
owner when root runs them."""
import os
import subprocess

import pytest

from harness import BIN, make_install, read_bytes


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


@pytest.mark.skipif(os.geteuid() != 0, reason="needs root")
def test_run_by_root_the_door_user_can_still_add():
    d = make_install()
    for name in os.listdir(d) + ["."]:
        os.chown(os.path.join(d, name), 65534, 65534)
        os.chmod(os.path.join(d, name), 0o775 if name == "." else 0o664)
    p = run(["--remove", "5", "SCRAWL.CFG"], d)
    assert p.returncode == 0, p.stderr
    for name in os.listdir(d):
        st = os.stat(os.path.join(d, name))
        assert (st.st_uid, st.st_gid, st.st_mode & 0o7777) == (65534, 65534, 0o664), name
    # The door's user removes the next line through the lock root left.
    p = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                        BIN, "--remove", "5", "SCRAWL.CFG"], cwd=d, capture_output=True,
                       timeout=20, stdin=subprocess.DEVNULL)
    assert p.returncode == 0, p.stderr
