#!/usr/bin/env python3
"""Checks the display files of an installation against the places where
the door prints its own texts over them.

    python3 tools/check_art.py [DIR]     (DIR: the installation; default ..)

For MAIN, ASK1, ENTER, ASK2 and GOODBYE, as .ANS and .ASC, it draws the
file as the door shows it (line by line from the top left corner, ANSI
sequences obeyed) and reports:
  - more than 20 lines or anything drawn below row 20: the door pauses
    after 21 lines, and its own pause prompt sits on row 23;
  - anything drawn past column 79: a terminal would wrap the line;
  - anything but blanks where the door prints a question, the ruler or the
    line entry: the add question on row 4 from column 19 (ASK1), the view
    question on row 10 from column 21 (ASK2), the ruler on row 8 from
    column 2 and the entry on row 9 from column 2 (ENTER). Colours behind
    them are fine: the door prints in its own.
It prints one line per file and exits with 1 when any file has a problem.
"""
import os
import re
import sys

ROWS = 20
COLS = 79
NAMES = ["MAIN", "ASK1", "ENTER", "ASK2", "GOODBYE"]
# Where the door prints over each screen: (what, row, first column, last column).
PROMPTS = {
    "ASK1": [("the add question", 4, 19, 19 + 40)],   # 40 letters and the answer
    "ASK2": [("the view question", 10, 21, 21 + 39)],  # 39 letters and the answer
    "ENTER": [("the ruler", 8, 2, 79), ("the line entry", 9, 2, 77)],  # ":" and 75
}
SEQUENCE = re.compile(rb"\x1b\[([0-9;?]*)([@-~])")
# The door sends a file in one piece when a line moves the cursor this way.
POSITIONED = re.compile(rb"\x1b\[[ABCDS]")


class Screen:
    """Cells drawn by a byte stream on an 80-column terminal, 1-based."""

    def __init__(self):
        self.cells = {}
        self.row, self.col = 1, 1
        self.saved = (1, 1)

    def feed(self, data):
        i = 0
        while i < len(data):
            m = SEQUENCE.match(data, i)
            if m:
                self.control(m.group(1).decode(), m.group(2).decode())
                i = m.end()
                continue
            self.byte(data[i])
            i += 1

    def byte(self, b):
        if b == 0x0D:
            self.col = 1
        elif b == 0x0A:
            self.row += 1
        elif b == 0x08:
            self.col = max(1, self.col - 1)
        elif b == 0x09:
            self.col = min(80, (self.col - 1) // 8 * 8 + 9)
        elif b == 0x0C:
            self.cells.clear()
            self.row, self.col = 1, 1
        elif b >= 0x20:
            if self.col > 80:
                self.row, self.col = self.row + 1, 1
            self.cells[(self.row, self.col)] = b
            self.col += 1

    def control(self, params, final):
        nums = [int(p) if p.isdigit() else 0 for p in params.split(";")] if params else []
        n = nums[0] if nums and nums[0] else 1
        if final in "Hf":
            self.row = max(1, nums[0]) if nums else 1
            self.col = max(1, nums[1]) if len(nums) > 1 else 1
        elif final == "A":
            self.row = max(1, self.row - n)
        elif final == "B":
            self.row += n
        elif final == "C":
            self.col = min(80, self.col + n)
        elif final == "D":
            self.col = max(1, self.col - n)
        elif final == "s":
            self.saved = (self.row, self.col)
        elif final == "u":
            self.row, self.col = self.saved
        elif final == "J" and nums[:1] == [2]:
            self.cells.clear()
            self.row, self.col = 1, 1
        elif final == "K":
            for c in range(self.col, 81):
                self.cells.pop((self.row, c), None)

    def ink(self):
        """The cells holding something other than a blank."""
        return {rc: b for rc, b in self.cells.items() if b not in (0x20, 0x00, 0xFF)}


def lines_of(data):
    """The file's lines as the door reads them: CR LF, CR or LF ends one."""
    lines = re.split(rb"\r\n|\r|\n", data)
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


def problems(name, data):
    base = name.split(".")[0].upper()
    lines = lines_of(data)
    screen = Screen()
    if any(POSITIONED.search(line.upper()) for line in lines):
        screen.feed(b"".join(lines))
    else:
        for line in lines:
            screen.feed(line + b"\r\n")
    found = []
    if len(lines) > ROWS:
        found.append(f"{len(lines)} lines; at most {ROWS}")
    ink = screen.ink()
    low = sorted(r for r, _ in ink if r > ROWS)
    if low:
        found.append(f"drawn on row {low[-1]}; at most row {ROWS}")
    wide = sorted(c for _, c in ink if c > COLS)
    if wide:
        found.append(f"drawn in column {wide[-1]}; at most column {COLS}")
    for what, row, first, last in PROMPTS.get(base, []):
        hit = sorted(c for r, c in ink if r == row and first <= c <= last)
        if hit:
            found.append(f"row {row}, columns {first}-{last} are for {what}, "
                         f"but the art draws in column {hit[0]}")
    return found


def find(folder, name):
    """The file of that name in any case, as the door finds it."""
    exact = os.path.join(folder, name)
    if os.path.isfile(exact):
        return exact
    for entry in sorted(os.listdir(folder)):
        if entry.upper() == name.upper() and os.path.isfile(os.path.join(folder, entry)):
            return os.path.join(folder, entry)
    return None


def check(folder):
    """Prints a line per display file; returns the number with problems."""
    bad = 0
    for base in NAMES:
        for ext in (".ANS", ".ASC"):
            name = base + ext
            path = find(folder, name)
            if path is None:
                print(f"{name}: missing (the door shows \"File not found!\")")
                bad += 1
                continue
            with open(path, "rb") as f:
                found = problems(name, f.read())
            print(f"{name}: " + ("; ".join(found) if found else "ok"))
            bad += bool(found)
    return bad


def main(argv):
    if len(argv) > 2 or (len(argv) == 2 and argv[1].startswith("-")):
        print("usage: check_art.py [DIR]", file=sys.stderr)
        return 2
    folder = argv[1] if len(argv) == 2 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return 1 if check(folder) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
