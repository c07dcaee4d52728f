"""A sysop's set-up mistakes, as the door reports them: each failure of a
file or device names its path as the sysop wrote it and the system's
reason on standard error; paths with blanks work, and an installation under
a folder that may be entered but not listed (mode 711) works. As root the
door runs as the user nobody, since root reads through every mode bit."""
import os
import pwd
import re
import shutil
import subprocess
import tempfile

import pytest

from harness import BIN, Door, SAMPLE, Terminal, leave_without_a_line, read_bytes
from test_remote_visit import door_sys

ROOT = os.geteuid() == 0
NOBODY = pwd.getpwnam("nobody") if ROOT else None


@pytest.fixture(scope="module")
def door_bin():
    """The door where the user running it can reach it."""
    d = tempfile.mkdtemp(prefix="scrawl-bin-")
    os.chmod(d, 0o755)
    shutil.copy(BIN, d)
    yield os.path.join(d, os.path.basename(BIN))
    shutil.rmtree(d, ignore_errors=True)


def as_sysop(program, args):
    """The command line that runs the door as the unprivileged sysop."""
    if not ROOT:
        return [program] + args
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", program] + args


def give(path):
    """Hands a tree to the user the door runs as."""
    if not ROOT:
        return
    for top, dirs, files in os.walk(path):
        for name in [top] + [os.path.join(top, n) for n in dirs + files]:
            os.lchown(name, NOBODY.pw_uid, NOBODY.pw_gid)


def installation(top, cfg_line1=b"DOOR.SYS", drop_at="DOOR.SYS"):
    """The sample installation in top, its drop file at drop_at."""
    os.makedirs(top, exist_ok=True)
    for name in os.listdir(SAMPLE):
        if os.path.isfile(os.path.join(SAMPLE, name)):
            shutil.copy(os.path.join(SAMPLE, name), top)
    os.remove(os.path.join(top, "DOOR.SYS"))
    drop = os.path.join(top, drop_at)
    os.makedirs(os.path.dirname(drop), exist_ok=True)
    with open(drop, "wb") as f:
        f.write(door_sys())
    with open(os.path.join(top, "SCRAWL.CFG"), "wb") as f:
        f.write(cfg_line1 + b"\r\nTest BBS\r\nSam\r\nSysop\r\n")
    return top


def break_file(path, kind):
    if os.path.isdir(path):
        os.rmdir(path)
    elif os.path.lexists(path):
        os.remove(path)
    if kind == "unreadable":
        with open(path, "wb") as f:
            f.write(b"x\r\n")
        os.chmod(path, 0)
    elif kind == "directory":
        os.mkdir(path)
    elif kind == "fifo":
        os.mkfifo(path)


REASONS = {"missing": b"No such file or directory", "unreadable": b"Permission denied",
           "directory": b"Is a directory", "fifo": b"not a regular file"}
# Each file the door opens before the caller's first screen: where it is,
# how the failure names it, and the kinds of failure it can meet.
FILES = {
    "configuration": ("SCRAWL.CFG", b"SCRAWL.CFG: the configuration file named on the command line",
                      ["missing", "unreadable", "directory", "fifo"]),
    "drop file": ("node 1/DOOR.SYS",
                  b"node 1/DOOR.SYS: the drop file named on line 1 of SCRAWL.CFG",
                  ["missing", "unreadable", "directory", "fifo"]),
    "line": ("COM1", b"COM1: the caller's line COM1, the device LINTEL_COM1 names",
             ["missing", "unreadable", "directory"]),
}
CASES = [(f, k) for f, (_, _, kinds) in FILES.items() for k in kinds]


def assert_unix_form(err, said, reason, number):
    """Standard error holds the failure once, as a Unix tool says it:
    "scrawl: PATH: what it is: reason (error N)", the reason once."""
    lines = err.decode().splitlines()
    assert len(lines) == 1, err
    line = lines[0]
    assert line.startswith("scrawl: " + said.decode()), line
    assert line.endswith(" (error %d)" % number), line
    assert line.count(reason.decode()) == 1 and "Lintel:" not in line, line


def test_each_failure_names_the_file_and_the_reason(door_bin):
    # All cases at once: each waits out its error screen, which would add up.
    top = tempfile.mkdtemp(prefix="scrawl-errors-")
    os.chmod(top, 0o755)
    try:
        runs = []
        for n, (name, kind) in enumerate(CASES):
            d = installation(os.path.join(top, str(n)), b"node 1/DOOR.SYS", "node 1/DOOR.SYS")
            where, said, _ = FILES[name]
            break_file(os.path.join(d, where), kind)
            give(d)
            env = dict(os.environ, LINTEL_COM1=os.path.join(d, "COM1"))
            p = subprocess.Popen(as_sysop(door_bin, ["SCRAWL.CFG"]), cwd=d, env=env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE)
            runs.append((name, kind, d, said, p))
        for name, kind, d, said, p in runs:
            _, err = p.communicate(timeout=30)
            assert p.returncode == 1, (name, kind, err)
            said = said.replace(b"COM1:", os.path.join(d, "COM1").encode() + b":")
            # The log keeps its own line, then the same words; standard
            # error ends with the number the log's line begins with.
            log = read_bytes(os.path.join(d, "LINTEL.ERR"))
            number = re.match(rb"Lintel: ERROR #  (\d+) ", log)
            assert number and log.count(b"\r\n") == 1, log
            assert_unix_form(err, said, REASONS[kind], int(number.group(1)))
            assert said in log and REASONS[kind] in log, (name, kind, log)
    finally:
        shutil.rmtree(top, ignore_errors=True)


# The sysop's commands at a shell: what each is given, what it breaks in
# the installation, and the words and number of the failure.
COMMANDS = [
    (["--list", "NOPE.CFG"], None, b"NOPE.CFG", b"No such file or directory", 53),
    (["--remove", "3", "SCRAWL.CFG"], "SCRAWL.DTA", b"SCRAWL.DTA",
     b"No such file or directory", 53),
    (["--web", "SCRAWL.CFG"], None, b"SCRAWL.DTA/wall.html", b"Not a directory", 76),
]


@pytest.mark.parametrize("args,remove,said,reason,number", COMMANDS,
                         ids=["list-config", "remove-wall", "web-folder"])
def test_command_errors_in_the_unix_form(door_bin, args, remove, said, reason, number):
    top = tempfile.mkdtemp(prefix="scrawl-commands-")
    try:
        d = installation(os.path.join(top, "bbs"))
        with open(os.path.join(d, "SCRAWL.INI"), "wb") as f:
            f.write(b"web_page = SCRAWL.DTA/wall.html\n")
        if remove:
            path = os.path.join(d, remove)
            if os.path.isdir(path):
                shutil.rmtree(path)
            elif os.path.exists(path):
                os.remove(path)
        give(top)
        p = subprocess.run(as_sysop(door_bin, args), cwd=d, capture_output=True, timeout=30)
        assert p.returncode == 1, p
        line = p.stderr.decode().strip()
        assert line.startswith("scrawl: ") and said.decode() in line, line
        assert line.endswith(" (error %d)" % number), line
        assert line.count(reason.decode()) == 1, line
    finally:
        shutil.rmtree(top, ignore_errors=True)


def visit(door_bin, cwd, args, caller):
    """A caller who answers no twice and leaves; the exit status and what
    the door said on standard error."""
    cmd = as_sysop(door_bin, args)
    door = Door(cmd[1:], cwd=cwd, sysop=False, program=cmd[0],
                env={"LINTEL_COM1": caller.slave_path})
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        leave_without_a_line(caller)
        rc = door.wait(15, pump=[caller])
        return rc, door.proc.stderr.read()
    finally:
        door.close()


@pytest.mark.parametrize("cfg_line1,args", [
    (b"node 1/door.sys", []),                     # line 1 of the configuration
    (b"NOWHERE/DOOR.SYS", ["node 1/door.sys"]),   # the drop file as an argument
], ids=["line-1", "argument"])
def test_paths_with_blanks(door_bin, cfg_line1, args):
    top = tempfile.mkdtemp(prefix="scrawl-blanks-")
    os.chmod(top, 0o755)
    caller = Terminal("cp437")
    try:
        d = installation(os.path.join(top, "my bbs"), cfg_line1, "node 1/door.sys")
        give(top)
        if ROOT:
            os.chown(caller.slave_path, NOBODY.pw_uid, -1)
        drop = os.path.join(d, "node 1/door.sys")
        os.utime(drop, (0, 0))
        rc, err = visit(door_bin, d, [os.path.join(d, "SCRAWL.CFG")] + args, caller)
        assert rc == 0 and err == b"", err
        assert os.stat(drop).st_mtime > 0  # written back where it was found
    finally:
        caller.close()
        shutil.rmtree(top, ignore_errors=True)


def test_an_installation_under_a_folder_that_cannot_be_listed(door_bin):
    # /TOP/locked may be entered, not listed: the door's upper-cased names
    # could only be found by a listing, the sysop's own spelling needs none.
    top = tempfile.mkdtemp(prefix="scrawl-711-")
    locked = os.path.join(top, "locked")
    caller = Terminal("cp437")
    try:
        drop = os.path.join(locked, "node1", "door.sys")
        d = installation(os.path.join(locked, "bbs"), drop.encode(), "../node1/door.sys")
        give(top)
        os.chmod(top, 0o755)
        if ROOT:
            os.chown(locked, 0, 0)
            os.chown(caller.slave_path, NOBODY.pw_uid, -1)
        os.utime(drop, (0, 0))
        os.chmod(locked, 0o711 if ROOT else 0o311)
        rc, err = visit(door_bin, d, [os.path.join(d, "SCRAWL.CFG")], caller)
        assert rc == 0 and err == b"", err
        assert os.stat(drop).st_mtime > 0  # written back
    finally:
        os.chmod(locked, 0o755)
        caller.close()
        shutil.rmtree(top, ignore_errors=True)


@pytest.mark.parametrize("kind", ["missing", "unreadable", "directory", "fifo"])
def test_a_display_file_that_cannot_be_shown_is_named(door_bin, kind):
    # The caller gets the usual "File not found!" and the visit goes on;
    # the sysop learns which file and why.
    top = tempfile.mkdtemp(prefix="scrawl-display-")
    os.chmod(top, 0o755)
    caller = Terminal("cp437")
    try:
        d = installation(os.path.join(top, "bbs"))
        break_file(os.path.join(d, "MAIN.ANS"), kind)
        give(top)
        if ROOT:
            os.chown(caller.slave_path, NOBODY.pw_uid, -1)
        cmd = as_sysop(door_bin, ["SCRAWL.CFG"])
        door = Door(cmd[1:], cwd=d, sysop=False, program=cmd[0],
                    env={"LINTEL_COM1": caller.slave_path})
        try:
            caller.wait_for("File not found!", timeout=15)
        finally:
            door.close()
        err = door.proc.stderr.read()
        assert b"MAIN.ANS: a display file, not shown" in err and REASONS[kind] in err, err
    finally:
        caller.close()
        shutil.rmtree(top, ignore_errors=True)
