"""The command's own options, run as a sysop would type them."""
import os
import subprocess
import tempfile

import pytest

from harness import BIN, SAMPLE


def run(args, cwd):
    return subprocess.run([BIN] + args, cwd=cwd, capture_output=True, timeout=10,
                          stdin=subprocess.DEVNULL)


@pytest.mark.parametrize("args,first_line", [
    (["--help"], b"usage: scrawl CONFIG [DROPFILE] [/IRQ]\n"),
    (["--version"], b"Wall Scrawls 2.0"),
])
def test_help_and_version_print_and_touch_no_file(args, first_line):
    with tempfile.TemporaryDirectory() as d:
        p = run(args, d)
        assert p.returncode == 0
        assert p.stdout.startswith(first_line)
        assert p.stderr == b""
        assert os.listdir(d) == []


@pytest.mark.parametrize("args,why", [
    (["--frobnicate"], b"unknown option --frobnicate"),
    (["--sync"], b"--sync takes one CONFIG"),
    (["--web"], b"--web takes one CONFIG"),
    (["--list"], b"--list takes one CONFIG"),
    (["--remove", "3"], b"--remove takes N CONFIG [TEXT]"),
    (["--init"], b"--init takes one DIR, then the options below"),
])
def test_a_misused_option_gives_the_usage_on_stderr_and_status_2(args, why):
    with tempfile.TemporaryDirectory() as d:
        p = run(args, d)
        assert p.returncode == 2
        assert p.stdout == b""
        assert p.stderr.startswith(b"scrawl: " + why + b"\nusage: scrawl CONFIG [DROPFILE]")
        assert os.listdir(d) == []


def test_local_without_a_terminal_ends_at_once_with_a_message():
    # Standard input and output are /dev/null and a pipe: nobody could
    # answer the local test, so it does not wait.
    with tempfile.TemporaryDirectory() as d:
        p = run(["LOCAL"], d)
        assert p.returncode == 1
        assert b"LOCAL runs the door on this terminal" in p.stderr
        assert b"not a terminal" in p.stderr
        assert os.listdir(d) == []


def test_no_arguments_show_the_missing_configuration_and_the_usage():
    with tempfile.TemporaryDirectory() as d:
        p = run([], d)
        assert p.returncode == 1
        assert p.stderr.startswith(b"scrawl: No Configuration file has been specified!\nusage: ")
        assert p.stderr.endswith(b"usage: scrawl CONFIG [DROPFILE] [/IRQ]\n"
                                 b"       scrawl LOCAL\n"
                                 b"       scrawl --sync CONFIG | --web CONFIG | --list CONFIG\n"
                                 b"       scrawl --remove N CONFIG [TEXT] | --help | --version\n"
                                 b"       scrawl --init DIR [--user USER] [--ibol-jam BASE"
                                 b" --ibol-address ADDRESS\n"
                                 b"                         [--tosser USER]]\n")


def test_init_copies_the_sample_then_refuses_to_overwrite():
    with tempfile.TemporaryDirectory() as d:
        target = os.path.join(d, "node1")
        p = run(["--init", target], d)
        assert p.returncode == 0, p.stderr
        assert b"Next steps" in p.stdout
        assert sorted(os.listdir(target)) == sorted(os.listdir(SAMPLE))
        with open(os.path.join(target, "SCRAWL.DTA"), "wb") as f:
            f.write(b"the sysop's own wall\r\n")
        p = run(["--init", target], d)
        assert p.returncode == 1
        assert b"nothing copied" in p.stderr
        with open(os.path.join(target, "SCRAWL.DTA"), "rb") as f:
            assert f.read() == b"the sysop's own wall\r\n"


KINDS = [b"PCBOARD.SYS", b"USERS.SYS", b"DOOR.SYS", b"CALLINFO.BBS", b"CHAIN.TXT",
         b"DORINFOx.DEF", b"SFDOORS.DAT", b"USERINFO.DAT", b"GTUSER.BBS", b"TRIBBS.SYS",
         b"DOOR32.SYS"]


def test_the_sysop_texts_agree_with_the_usage():
    # --help, the guide, the manual, the README and the sample's README.txt
    # give the one usage and the eleven kinds of drop file.
    with tempfile.TemporaryDirectory() as d:
        usage = run(["--help"], d).stdout.split(b"\n\n")[0]
        steps = run(["--init", os.path.join(d, "bbs")], d).stdout
    assert usage.startswith(b"usage: scrawl CONFIG [DROPFILE] [/IRQ]\n")
    source = os.path.dirname(SAMPLE)
    texts = {name: open(os.path.join(source, name), "rb").read()
             for name in ["doc/guide.md", "README.md", "sample/README.txt", "doc/scrawl.1"]}
    assert b"\n".join(b"    " + line for line in usage.split(b"\n")) in texts["doc/guide.md"]
    for name in ["README.md", "sample/README.txt"]:
        assert b"scrawl CONFIG [DROPFILE] [/IRQ]" in texts[name], name
    assert b".I CONFIG\n.RI [ DROPFILE ]\n.RI [ /IRQ ]" in texts["doc/scrawl.1"]
    assert b"scrawl SCRAWL.CFG DROPFILE" in steps
    for name, text in list(texts.items()) + [("--help", run(["--help"], "/").stdout)]:
        flat = b" ".join(text.replace(b"\\fI", b"").replace(b"\\fP", b"").split())
        missing = [k for k in KINDS if k not in flat]
        assert missing == [], (name, missing)
