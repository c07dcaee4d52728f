"""A preview of a RIPscrip screen such as BULLR.BLT, drawn with PIL: the
commands the door writes (viewport, reset, button style, button, colour,
font style, text) on the 640 x 350 EGA screen of a RIPscrip terminal.
Others are skipped. A preview, not a terminal: the text is the PIL font's,
not the BGI fonts."""
import re

from PIL import Image, ImageDraw, ImageFont

# The sixteen EGA colours in PC order.
EGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
       (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
       (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]
RECESSED = 1024


def mega(text):
    """A base-36 number, as RIPscrip writes its parameters."""
    return int(text, 36) if text else 0


def commands(data):
    """(command, arguments) of each line that starts with "!", in order;
    a backslash keeps the next character out of the command syntax."""
    for line in data.decode("cp437").splitlines():
        if not line.startswith("!"):
            continue
        parts, cur, i = [], "", 1
        while i < len(line):
            ch = line[i]
            if ch == "\\" and i + 1 < len(line):
                cur += line[i + 1]
                i += 2
                continue
            if ch == "|":
                parts.append(cur)
                cur = ""
            else:
                cur += ch
            i += 1
        parts.append(cur)
        for p in parts:
            if p:
                m = re.match(r"(\d?)(.)(.*)", p, re.S)
                yield m.group(1) + m.group(2), m.group(3)


class Rip:
    def __init__(self):
        self.image = Image.new("RGB", (640, 350), EGA[0])
        self.pen = ImageDraw.Draw(self.image)
        self.font = ImageFont.load_default()
        self.colour, self.font_no, self.size = 15, 0, 1
        self.style = dict(bevel=0, fore=15, back=0, bright=15, dark=8, surface=7, flags=0)

    def text(self, x, y, text, colour, scale=1):
        if scale == 1:
            self.pen.text((x, y), text, fill=EGA[colour], font=self.font)
            return
        w, h = self.pen.textbbox((0, 0), text, font=self.font)[2:]
        small = Image.new("RGBA", (max(w, 1), max(h, 1)), (0, 0, 0, 0))
        ImageDraw.Draw(small).text((0, 0), text, fill=EGA[colour] + (255,), font=self.font)
        big = small.resize((w * scale, h * scale), Image.NEAREST)
        self.image.paste(big, (x, y), big)

    def button_style(self, a):
        n = [mega(a[i:i + 2]) for i in range(0, 36, 2)]
        self.style = dict(flags=n[3] * 1296 + n[4], bevel=n[5], fore=n[6], back=n[7],
                          bright=n[8], dark=n[9], surface=n[10])

    def button(self, a):
        x0, y0, x1, y1 = (mega(a[i:i + 2]) for i in (0, 2, 4, 6))
        label = a[12:].split("<>")
        label = label[1] if len(label) > 1 else ""
        st, b = self.style, self.style["bevel"]
        if st["flags"] & RECESSED:
            self.pen.rectangle((x0 - b - 2, y0 - b - 2, x1 + b + 2, y1 + b + 2), outline=EGA[0])
            self.pen.rectangle((x0 - b - 1, y0 - b - 1, x1 + b + 1, y1 + b + 1),
                               outline=EGA[st["dark"]])
        for k in range(1, b + 1):  # the bevel, lit from the top left
            self.pen.line((x0 - k, y0 - k, x1 + k, y0 - k), fill=EGA[st["bright"]])
            self.pen.line((x0 - k, y0 - k, x0 - k, y1 + k), fill=EGA[st["bright"]])
            self.pen.line((x0 - k, y1 + k, x1 + k, y1 + k), fill=EGA[st["dark"]])
            self.pen.line((x1 + k, y0 - k, x1 + k, y1 + k), fill=EGA[st["dark"]])
        self.pen.rectangle((x0, y0, x1, y1), fill=EGA[st["surface"]])
        if label:
            w, h = self.pen.textbbox((0, 0), label, font=self.font)[2:]
            # The small font (2) stays small; the others grow with their size.
            scale = 2 if self.font_no != 2 and self.size >= 2 and 2 * w < x1 - x0 else 1
            x = (x0 + x1 - w * scale) // 2
            y = (y0 + y1 - h * scale) // 2
            self.text(x + 1, y + 1, label, st["back"], scale)
            self.text(x, y, label, st["fore"], scale)

    def run(self, data):
        for cmd, a in commands(data):
            if cmd == "*":
                self.pen.rectangle((0, 0, 639, 349), fill=EGA[0])
            elif cmd == "c":
                self.colour = mega(a[:2]) % 16
            elif cmd == "Y":
                self.font_no, self.size = mega(a[:2]), mega(a[4:6]) or 1
            elif cmd == "@":
                self.text(mega(a[:2]), mega(a[2:4]), a[4:], self.colour)
            elif cmd == "1B":
                self.button_style(a)
            elif cmd == "1U":
                self.button(a)


def render(data, png):
    """The screen as the caller sees it at the host's @PAUSE@ (what follows
    it clears the screen again)."""
    rip = Rip()
    rip.run(data.split(b"@PAUSE@")[0].replace(b"@CLS@", b""))
    rip.image.save(png)
