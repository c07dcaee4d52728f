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
    (["--help"], b"usage: scrawl CONFIG [/IRQ]"),
    (["--version"], b"Wall Scrawls 2.0"),
])
def test_help_and_version_print_and_touch_no_file(args, first_line):
    with tempfile.TemporaryDirectory() as d:
        p = run(args, d)
        assert p.returncode == 0
        assert p.stdout.startswith(first_line)
        assert p.stderr == b""
        assert os.listdir(d) == []


def test_unknown_option_gives_the_usage_on_stderr_and_status_2():
    with tempfile.TemporaryDirectory() as d:
        p = run(["--frobnicate"], d)
        assert p.returncode == 2
        assert p.stdout == b""
        assert b"unknown option --frobnicate" in p.stderr
        assert b"usage: scrawl" in p.stderr
        assert os.listdir(d) == []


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
