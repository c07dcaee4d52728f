#!/usr/bin/env python3
"""Draws the sample installation's display files, ANSI (.ANS) and plain
(.ASC): MAIN, ASK1, ASK2, ENTER and GOODBYE.

The door shows a file without cursor movements line by line, and pauses
after 21 lines; so no screen here is longer than 20 rows.

The door prints its own texts over these screens, so each leaves room:
the add question at row 4 from column 19 (blue on grey), the view question
at row 10 from column 21, the ruler at row 8 and the entry at row 9 from
column 2 (blue and yellow on grey), the pause prompt on row 23. The .ANS
files use colour sequences only (GOODBYE.ANS also clears the screen with
ESC[2J first, so that the farewell is not painted over the wall, and then
places its box with ESC[row;colH), CP437 bytes, CR LF line ends, at most
79 columns so that no terminal wraps.

Run from anywhere: python3 sample/tools/make_art.py  (writes into sample/)
It ends by running check_art.py over what it wrote.
"""
import os
import random
import sys

sys.dont_write_bytecode = True  # leave no cache in the installation
import check_art  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)
COLS = 79
ROWS = 20  # a longer file would stop at a page prompt
ESC = "\x1b"

# PC colour number -> ANSI colour digit.
ANSI = [0, 4, 2, 6, 1, 5, 3, 7]

# Block letters five pixels tall; a pixel is two columns wide ("██"), which
# makes it about square on a text screen.
FONT = {
    "A": [".##.", "#..#", "####", "#..#", "#..#"],
    "B": ["###.", "#..#", "###.", "#..#", "###."],
    "C": [".###", "#...", "#...", "#...", ".###"],
    "D": ["###.", "#..#", "#..#", "#..#", "###."],
    "E": ["####", "#...", "###.", "#...", "####"],
    "I": ["###", ".#.", ".#.", ".#.", "###"],
    "L": ["#...", "#...", "#...", "#...", "####"],
    "R": ["###.", "#..#", "###.", "#.#.", "#..#"],
    "S": [".###", "#...", ".##.", "...#", "###."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#.."],
    "W": ["#...#", "#...#", "#.#.#", "#.#.#", ".#.#."],
    "Y": ["#...#", ".#.#.", "..#..", "..#..", "..#.."],
    "!": ["#", "#", "#", ".", "#"],
    "?": ["###.", "...#", ".##.", "....", ".#.."],
}
PIXEL = 2


def glyph_width(text):
    """Columns that text takes in block letters (one pixel gap between)."""
    return sum((len(FONT[ch][0]) + 1) * PIXEL for ch in text) - PIXEL


class Canvas:
    """Rows of cells (character, foreground, background), 1-based."""

    def __init__(self, rows, fg=7, bg=0):
        self.rows = rows
        self.cells = [[(" ", fg, bg) for _ in range(COLS)] for _ in range(rows)]

    def put(self, row, col, text, fg, bg=None):
        for i, ch in enumerate(text):
            c = col + i
            if 1 <= row <= self.rows and 1 <= c <= COLS:
                old = self.cells[row - 1][c - 1]
                self.cells[row - 1][c - 1] = (ch, fg, old[2] if bg is None else bg)

    def fill(self, r0, c0, r1, c1, ch=" ", fg=7, bg=0):
        for r in range(r0, r1 + 1):
            self.put(r, c0, ch * (c1 - c0 + 1), fg, bg)

    def box(self, r0, c0, r1, c1, fg, bg):
        """A single-line frame filled with bg."""
        self.fill(r0, c0, r1, c1, " ", fg, bg)
        self.put(r0, c0, "┌" + "─" * (c1 - c0 - 1) + "┐", fg, bg)
        self.put(r1, c0, "└" + "─" * (c1 - c0 - 1) + "┘", fg, bg)
        for r in range(r0 + 1, r1):
            self.put(r, c0, "│", fg, bg)
            self.put(r, c1, "│", fg, bg)

    def big(self, row, col, text, colours, shadow=True, drips=()):
        """Block letters five rows tall; colours give each row's colour.
        drips: (column offset, length) of paint running down below."""
        pix = set()
        c = col
        for ch in text:
            g = FONT[ch]
            for y, line in enumerate(g):
                for x, bit in enumerate(line):
                    if bit == "#":
                        for k in range(PIXEL):
                            pix.add((row + y, c + x * PIXEL + k))
            c += (len(g[0]) + 1) * PIXEL
        if shadow:  # a dark outline, heavier below and to the right
            for (r, cc) in sorted(pix):
                for dr, dc in ((-1, 0), (0, -1), (0, 1), (1, 0), (1, 1), (1, 2), (0, 2)):
                    if (r + dr, cc + dc) not in pix:
                        self.put(r + dr, cc + dc, " ", 0, 0)
        for (r, cc) in pix:
            self.put(r, cc, "█", colours[r - row])
        for dc, length in drips:
            for k in range(length):
                self.put(row + 5 + k, col + dc, "▌" if k < length - 1 else "▀", colours[-1])

    def bricks(self, r0, r1, seed, c0=1, c1=COLS):
        """A brick wall: each row is a course, bricks six wide and offset
        every other course; dark mortar between them."""
        rnd = random.Random(seed)
        shades = [4, 4, 4, 6, 4, 6, 12]
        for r in range(r0, r1 + 1):
            offset = 0 if r % 2 else 3
            colour = rnd.choice(shades)
            for c in range(c0, c1 + 1):
                if (c + offset) % 6 == 0:
                    self.put(r, c, "▄", 0, 0)  # a joint: mortar, dark
                    colour = rnd.choice(shades)
                else:
                    self.put(r, c, "▀", colour, 0)

    def centre(self, row, text, fg, bg=None, c0=1, c1=COLS):
        self.put(row, c0 + (c1 - c0 + 1 - len(text)) // 2, text, fg, bg)

    # Output.

    @staticmethod
    def sgr(fg, bg):
        bold = "1;" if fg > 7 else ""
        return f"{ESC}[0;{bold}{30 + ANSI[fg % 8]};{40 + ANSI[bg % 8]}m"

    def ansi_row(self, r, c0=1, c1=COLS, trim=True):
        row = self.cells[r - 1][c0 - 1:c1]
        if trim:
            while row and row[-1][0] == " " and row[-1][2] == 0:
                row = row[:-1]
        out, attr = "", None
        for ch, fg, bg in row:
            if ch == " ":
                fg = attr[0] if attr else fg  # a blank needs only its background
            if (fg, bg) != attr:
                out += self.sgr(fg, bg)
                attr = (fg, bg)
            out += ch
        return out + f"{ESC}[0m"

    def ansi(self):
        return [self.ansi_row(r) for r in range(1, self.rows + 1)]


def save(name, lines):
    data = "".join(line + "\r\n" for line in lines).encode("cp437")
    for form in (b"A", b"B", b"C", b"D", b"S"):  # these would send it as one block
        assert b"\x1b[" + form not in data.upper()
    assert len(lines) <= ROWS, name
    for line in lines:
        visible = line
        while ESC in visible:
            i = visible.index(ESC)
            j = i + 2
            while visible[j] not in "mHJ":
                j += 1
            visible = visible[:i] + visible[j + 1:]
        assert len(visible) <= COLS, (name, len(visible))
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def plain_big(text):
    """Block letters as '#' for the plain screens."""
    rows = ["", "", "", "", ""]
    for ch in text:
        for y in range(5):
            rows[y] += (FONT[ch][y] + ".").replace("#", "#" * PIXEL).replace(".", " " * PIXEL)
    return [r.rstrip() for r in rows]


def spray_can(cv, row, col):
    """A spray can with a puff of mist, drawn at its top left corner."""
    can = [(" ▄▄ ", 8), ("▐██▌", 9), ("▐▓▓▌", 9), ("▐██▌", 9), ("▐██▌", 9), (" ▀▀ ", 8)]
    for i, (part, fg) in enumerate(can):
        cv.put(row + i, col, part, fg, 0)
    cv.put(row - 1, col - 4, "·∙:░", 11, 0)
    cv.put(row - 2, col - 3, "∙ ·", 3, 0)


# MAIN: the wall with the title sprayed across it.
def main_screen():
    cv = Canvas(ROWS)
    cv.bricks(1, ROWS, seed=7)
    cv.big(2, 1 + (COLS - glyph_width("WALL")) // 2, "WALL", [11, 11, 3, 9, 1])
    cv.big(8, 1 + (COLS - glyph_width("SCRAWLS")) // 2, "SCRAWLS", [14, 14, 12, 13, 5],
           drips=[(1, 2), (14, 1), (27, 2), (40, 1), (51, 2), (66, 1)])
    cv.box(15, 12, 18, 66, 8, 0)
    cv.centre(16, "Wall Scrawls 2.0 - ten lines on one wall", 15, 0, 12, 66)
    cv.centre(17, "Add a line of your own, then read the rest.", 7, 0, 12, 66)
    spray_can(cv, 15, 72)
    cv.fill(20, 3, 20, 50, " ", 7, 0)
    cv.put(20, 4, "Colour codes work:", 7, 0)
    col = 23
    for text, fg in (("@cyan@", 11), ("^red^", 12), ("{yellow{", 14), ("`green`", 10)):
        cv.put(20, col, text, fg, 0)
        col += len(text) + 1
    return cv.ansi()


def main_plain():
    return ([""] + ["    " + r for r in plain_big("SCRAWLS")] + [""] +
            ["    Wall Scrawls 2.0 - ten lines on one wall, written by the callers.",
             "    Add a line of your own, then read what others left."])


# ASK1: the add question sits in a grey panel across row 4.
def ask1_screen():
    cv = Canvas(ROWS)
    cv.bricks(1, ROWS, seed=11)
    cv.box(2, 15, 6, 64, 8, 7)
    cv.put(2, 31, " leave your mark ", 1, 7)
    cv.big(9, 1 + (COLS - glyph_width("SCRAWL?")) // 2, "SCRAWL?", [11, 11, 3, 9, 1],
           drips=[(3, 2), (22, 1), (45, 2), (60, 1)])
    cv.box(17, 16, 20, 63, 8, 0)
    cv.centre(18, "Y or ENTER to write a line, N to pass by.", 15, 0, 16, 63)
    cv.centre(19, "Your line pushes the oldest one off the wall.", 7, 0, 16, 63)
    return cv.ansi()


def ask1_plain():
    return ["  " + "-" * 70,
            "   Every wall needs a scrawl.  Yours can be one of the ten.",
            "  " + "-" * 70]


# ASK2: the view question in a grey panel across row 10.
def ask2_screen():
    cv = Canvas(ROWS)
    cv.bricks(1, ROWS, seed=23)
    cv.big(1, 1 + (COLS - glyph_width("READ?")) // 2, "READ?", [10, 10, 2, 3, 3],
           drips=[(5, 1), (26, 1)])
    cv.box(8, 17, 12, 64, 8, 7)
    cv.put(8, 32, " read the wall ", 1, 7)
    cv.box(15, 12, 20, 67, 8, 0)
    cv.centre(16, "Ten lines, newest at the bottom, framed in bricks.", 7, 0, 12, 67)
    cv.centre(17, "Y or ENTER to look, N to say goodbye.", 15, 0, 12, 67)
    cv.centre(19, "~~~ *scribble* ~~~", 13, 0, 12, 67)
    return cv.ansi()


def ask2_plain():
    return ([""] + ["          " + r for r in plain_big("READ?")] +
            ["", "   Ten lines, newest at the bottom, framed in bricks.", ""])


# ENTER: the title, a grey strip for the ruler (row 8) and the entry (row 9).
def enter_screen():
    cv = Canvas(ROWS)
    cv.bricks(1, ROWS, seed=5)
    cv.big(1, 3, "WRITE", [13, 13, 5, 12, 4], drips=[(3, 1), (30, 1)])
    cv.fill(1, 53, 5, 79, " ", 7, 0)
    cv.put(2, 54, "One line, 75 letters.", 15, 0)
    cv.put(3, 54, "ENTER ends it.", 7, 0)
    cv.put(4, 54, "Be kind: all read it.", 8, 0)
    cv.fill(7, 1, 10, COLS, " ", 7, 7)
    cv.put(7, 1, "▄" * COLS, 8, 7)
    cv.put(10, 1, "▀" * COLS, 8, 7)
    cv.box(13, 8, 19, 71, 8, 0)
    cv.put(14, 11, "Colour a word by wrapping it in a code character:", 7, 0)
    col = 11
    for text, fg in (("@cyan@", 11), ("^red^", 12), ("|magenta|", 13), ("{yellow{", 14),
                     ("}white}", 15), ("~blue~", 9), ("`green`", 10)):
        cv.put(16, col, text, fg, 0)
        col += len(text) + 2
    cv.put(18, 11, "A * in front dims it, a % makes it blink.", 8, 0)
    return cv.ansi()


def enter_plain():
    return ["",
            "  WRITE ON THE WALL",
            "  " + "=" * 17,
            "  One line, up to 79 characters.  ENTER ends it; BACKSPACE fixes it.",
            "  Colour codes: @cyan@ ^red^ |magenta| {yellow{ }white} ~blue~ `green`",
            "  Be kind - the whole board reads it.",
            ""]


# GOODBYE: a box in the middle of a cleared screen.
def goodbye_screen():
    r0, r1, c0, c1 = 5, 18, 12, 68
    cv = Canvas(r1)
    cv.bricks(r0, r1, seed=3, c0=c0, c1=c1)
    cv.box(r0 + 1, c0 + 2, r1 - 1, c1 - 2, 14, 0)
    width = glyph_width("BYE!")
    cv.big(r0 + 3, c0 + (c1 - c0 + 1 - width) // 2, "BYE!", [14, 14, 6, 12, 4],
           drips=[(1, 1), (17, 1)])
    cv.put(r0 + 1, c0 + 21, " see you! ", 14, 0)
    cv.centre(r0 + 10, "Thanks for stopping by the wall.", 15, 0, c0, c1)
    cv.centre(r0 + 11, "Come back soon and see who answered.", 7, 0, c0, c1)
    rows = [f"{ESC}[{r};{c0}H" + cv.ansi_row(r, c0, c1, trim=False) for r in range(r0, r1 + 1)]
    # Cleared in black first: the wall or a question may still be showing.
    rows[0] = f"{ESC}[0m{ESC}[2J" + rows[0]
    return rows


def goodbye_plain():
    return ([""] + ["                      " + r for r in plain_big("BYE!")] +
            ["", "          Thanks for stopping by the wall.",
             "          Come back soon and see who answered.", ""])


def main():
    screens = {
        "MAIN": (main_screen, main_plain),
        "ASK1": (ask1_screen, ask1_plain),
        "ASK2": (ask2_screen, ask2_plain),
        "ENTER": (enter_screen, enter_plain),
        "GOODBYE": (goodbye_screen, goodbye_plain),
    }
    for name, (ansi, plain) in screens.items():
        save(name + ".ANS", ansi())
        save(name + ".ASC", plain())
    return 1 if check_art.check(OUT) else 0


if __name__ == "__main__":
    sys.exit(main())
