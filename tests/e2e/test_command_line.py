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
    (["--init"], b"--init takes one DIR"),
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
        assert p.stderr.startswith(b"Lintel: No Configuration file has been specified!")
        assert p.stderr.endswith(b"usage: scrawl CONFIG [DROPFILE] [/IRQ]\n"
                                 b"       scrawl LOCAL\n"
                                 b"       scrawl --sync CONFIG | --web CONFIG | --init DIR | --help | --version\n")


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
