"""The display-file check a sysop runs on their own art: the sample passes,
and each way a screen can get in the door's way is caught."""
import os
import subprocess
import sys

import pytest

from harness import SAMPLE, make_install

CHECK = os.path.join(SAMPLE, "tools", "check_art.py")
ESC = b"\x1b"


def run(folder):
    return subprocess.run([sys.executable, CHECK, folder], capture_output=True, text=True,
                          timeout=30)


def test_the_sample_art_fits():
    p = run(SAMPLE)
    assert p.returncode == 0, p.stdout
    assert p.stdout.count(": ok") == 10


@pytest.mark.parametrize("name,data,problem", [
    ("MAIN.ANS", b"x\r\n" * 21, "21 lines; at most 20"),
    ("GOODBYE.ANS", ESC + b"[22;5HBye\r\n", "drawn on row 22"),
    ("ENTER.ASC", b"-" * 80 + b"\r\n", "drawn in column 80"),
    ("ASK1.ANS", b"\r\n\r\n\r\n" + b" " * 29 + b"*\r\n", "columns 19-59 are for the add question"),
    ("ASK2.ASC", b"\n" * 9 + b" " * 59 + b"#\n", "row 10, columns 21-60"),
    ("ENTER.ANS", ESC + b"[8;79H" + ESC + b"[1;31m!", "for the ruler"),
    ("ENTER.ANS", ESC + b"[9;3Hx", "for the line entry"),
    ("ASK1.ASC", b"\n\n\n\t\t\tX\n", "draws in column 25"),
    # Sent in one piece (it saves the cursor), so its line ends do not count.
    ("ASK1.ANS", b"a\r\n" + ESC + b"[s" + ESC + b"[4;20Hx\r\n", "draws in column 20"),
])
def test_a_screen_in_the_doors_way_is_reported(name, data, problem):
    d = make_install({name: data})
    p = run(d)
    assert p.returncode == 1
    line = next(l for l in p.stdout.splitlines() if l.startswith(name + ":"))
    assert problem in line, p.stdout
    assert p.stdout.count(": ok") == 9


def test_blanks_and_colours_behind_a_prompt_are_fine():
    row4 = ESC + b"[0;47m" + b" " * 60 + ESC + b"[0m"
    d = make_install({"ASK1.ANS": b"top\r\n\r\n\r\n" + row4 + b"\r\n"})
    assert run(d).returncode == 0


def test_a_missing_screen_is_reported_under_any_case_of_its_name():
    d = make_install()
    os.rename(os.path.join(d, "MAIN.ASC"), os.path.join(d, "main.asc"))
    os.remove(os.path.join(d, "GOODBYE.ASC"))
    p = run(d)
    assert p.returncode == 1
    assert "MAIN.ASC: ok" in p.stdout
    assert "GOODBYE.ASC: missing" in p.stdout
