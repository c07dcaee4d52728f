"""The wall's web page in a real browser (Debian's headless Chromium): the
page `scrawl --web` writes from a wall of hostile lines shows the ten lines
in order as text, makes no element of a caller's, fits a phone's width and
has a light and a dark face, and shows blink, the time and the band's label
as a reader can use them."""
import calendar
import datetime
import html
import html.parser
import json
import os
import re
import stat
import struct
import subprocess
import zlib

import pytest

import browser
from harness import BIN, add_line_locally, make_install

pytestmark = pytest.mark.skipif(browser.CHROMIUM is None, reason="chromium is not installed")

# Each line as stored (CP437) and as the wall shows it, codes applied.
LINES = [
    (b"1 <script>alert(1)</script>", "1 <script>alert(1)</script>"),
    (b"2 <img src=x onerror=alert(2)>", "2 <img src=x onerror=alert(2)>"),
    (b"3 </title></style><b>bold</b>", "3 </title></style><b>bold</b>"),
    (b"4 &amp; &lt; &#60; & ]]> <!-- -->", "4 &amp; &lt; &#60; & ]]> <!-- -->"),
    (b"5 \"double\" 'single'", "5 \"double\" 'single'"),
    (b"6 @a@ ^b^ |c| {d{ }e} ~f~ `g`", "6 a b c d e f g"),
    (b"7 *@h@ %@i@ %*@j@ <%}k}>", "7 h i j <k>"),
    (b"8 \xb0\xb1\xb2\xdb caf\x82 \x9b\x9c", "8 ░▒▓█ café ¢£"),
    (b"", ""),
    (b"10 the newest line, last", "10 the newest line, last"),
]
BOARD = b"The </title><script>x</script> BBS"
UPDATED = calendar.timegm((2026, 12, 24, 18, 30, 5))
# The elements the page is made of; a caller's text must add none.
PAGE_TAGS = {"html", "head", "meta", "title", "style", "body", "main", "h1", "pre", "ol", "li",
             "span", "p", "time"}


def install():
    d = make_install({
        "SCRAWL.DTA": b"".join(line + b"\r\n" for line, _ in LINES),
        "SCRAWL.INI": b"web_page = www/wall.html\r\nweb_json = wall.json\r\n",
    })
    with open(os.path.join(d, "SCRAWL.CFG"), "rb") as f:
        cfg = f.read().split(b"\r\n")
    cfg[1] = BOARD
    with open(os.path.join(d, "SCRAWL.CFG"), "wb") as f:
        f.write(b"\r\n".join(cfg))
    os.mkdir(os.path.join(d, "www"))
    os.utime(os.path.join(d, "SCRAWL.DTA"), (UPDATED, UPDATED))
    return d


@pytest.fixture(scope="module")
def written():
    d = install()
    # A strict umask: new web files are readable by all the same.
    r = subprocess.run([BIN, "--web", "SCRAWL.CFG"], cwd=d, capture_output=True, timeout=30,
                       preexec_fn=lambda: os.umask(0o077))
    assert r.returncode == 0, r.stderr
    return d


class Elements(html.parser.HTMLParser):
    """The DOM's elements in order, and the text of each wall line."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.items, self.title = [], [], ""
        self.open = []

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if tag in ("li", "title"):
            self.open.append(tag)
            if tag == "li":
                self.items.append("")

    def handle_endtag(self, tag):
        if self.open and self.open[-1] == tag:
            self.open.pop()

    def handle_data(self, data):
        if self.open == ["li"]:
            self.items[-1] += data
        elif self.open == ["title"]:
            self.title += data


def test_web_writes_both_files_from_the_wall_as_it_stands(written):
    doc = json.load(open(os.path.join(written, "wall.json"), encoding="utf-8"))
    assert doc["board"] == BOARD.decode("ascii")
    assert doc["updated"] == "2026-12-24T18:30:05Z"
    assert [line["plain"] for line in doc["lines"]] == [shown for _, shown in LINES]
    assert doc["lines"][5]["text"] == "6 @a@ ^b^ |c| {d{ }e} ~f~ `g`"
    assert {line["source"] for line in doc["lines"]} == {"local"}
    page = open(os.path.join(written, "www/wall.html"), encoding="utf-8").read()
    assert '<time datetime="2026-12-24T18:30:05Z">' in page
    for name in ("www/wall.html", "wall.json"):
        assert stat.S_IMODE(os.stat(os.path.join(written, name)).st_mode) == 0o644


def test_the_browser_shows_the_ten_lines_as_text(written):
    dom = browser.dump_dom(os.path.join(written, "www/wall.html"))
    parsed = Elements()
    parsed.feed(dom)
    assert set(parsed.tags) <= PAGE_TAGS, set(parsed.tags) - PAGE_TAGS
    assert parsed.items == [shown for _, shown in LINES]
    assert parsed.title == BOARD.decode("ascii")


# Measured inside the page once laid out: how wide it came out, the
# smallest type that carries letters or digits, the line boxes of the time,
# and how a blinking span is drawn.
PROBE = """<script>
let smallest = 1e9;
const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
for (let n = walk.nextNode(); n; n = walk.nextNode()) {
  const r = document.createRange();
  r.selectNodeContents(n);
  if (!/[A-Za-z0-9]/.test(n.data) || r.getClientRects().length == 0) continue;
  smallest = Math.min(smallest, parseFloat(getComputedStyle(n.parentElement).fontSize));
}
const blink = getComputedStyle(document.querySelector(".blink"));
const d = parent.document.body.dataset;
d.width = document.documentElement.scrollWidth;
d.smallest = smallest;
d.timeLines = document.querySelector("time").getClientRects().length;
d.blink = blink.animationName + " " + blink.textDecorationLine;
</script>"""


def laid_out_at(page, width, tmp_path):
    """The probe's findings for page laid out in a frame width px wide
    (headless windows are at least 500 px wide). The page's own policy
    would refuse the probe, so the copy has none."""
    page = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>', "", page)
    page = page.replace("</body>", PROBE + "</body>")
    probe = tmp_path / "probe.html"
    probe.write_text(f'<!DOCTYPE html><body><iframe width="{width}" height="800" srcdoc="'
                     + html.escape(page, quote=True) + '"></iframe></body>', encoding="utf-8")
    dom = browser.run(str(probe), "--dump-dom").decode("utf-8")
    return {k: html.unescape(v) for k, v in re.findall(r'data-([a-z-]+)="([^"]*)"', dom)}


@pytest.mark.parametrize("width", [360, 320])  # at 320 px an unbroken time takes a line of its own
def test_the_page_fits_a_phone(written, tmp_path, width):
    page = open(os.path.join(written, "www/wall.html"), encoding="utf-8").read()
    long = "x" * 40 + " " + "W" * 120  # a word longer than the screen, too
    page = page.replace("</ol>", f"<li>{long}</li></ol>")
    seen = laid_out_at(page, width, tmp_path)
    assert int(seen["width"]) <= width
    assert float(seen["smallest"]) >= 10, seen  # the band's label too, or it is left out
    assert seen["time-lines"] == "1", seen
    assert seen["blink"] == "blink none", seen


def test_a_wide_page_keeps_the_bands_label(written, tmp_path):
    page = open(os.path.join(written, "www/wall.html"), encoding="utf-8").read()
    page = page.replace("</body>", '<script>parent.document.body.dataset.label = '
                        'document.querySelector(".wide").getClientRects().length > 0</script>'
                        "</body>")
    seen = laid_out_at(page, 800, tmp_path)
    assert seen["label"] == "true", seen
    assert float(seen["smallest"]) >= 10, seen


def first_pixel(png):
    """The top-left pixel of an 8-bit RGB or RGBA PNG."""
    data = open(png, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, depth, kind = 8, b"", None, None
    while pos < len(data):
        length, name = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if name == b"IHDR":
            depth, kind = body[8], body[9]
        elif name == b"IDAT":
            idat += body
        pos += 12 + length
    assert depth == 8 and kind in (2, 6)
    # Whatever the first row's filter, its first pixel is stored as it is.
    return tuple(zlib.decompress(idat)[1:4])


@pytest.mark.parametrize("dark", [False, True], ids=["light", "dark"])
def test_the_page_has_a_light_and_a_dark_face(written, tmp_path, dark):
    png = tmp_path / "page.png"
    browser.screenshot(os.path.join(written, "www/wall.html"), str(png), dark=dark)
    background = first_pixel(str(png))
    assert (max(background) < 40) if dark else (min(background) > 215), background


def test_a_line_added_on_a_visit_makes_the_page():
    written = install()
    add_line_locally(written, "Fresh @paint@ <b>here</b>")
    parsed = Elements()
    parsed.feed(browser.dump_dom(os.path.join(written, "www/wall.html")))
    assert set(parsed.tags) <= PAGE_TAGS
    assert parsed.items == [shown for _, shown in LINES[1:]] + ["Fresh paint <b>here</b>"]
    doc = json.load(open(os.path.join(written, "wall.json"), encoding="utf-8"))
    assert doc["lines"][9]["text"] == "Fresh @paint@ <b>here</b>"
    updated = datetime.datetime.strptime(doc["updated"], "%Y-%m-%dT%H:%M:%SZ")
    now = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
    assert abs((now - updated).total_seconds()) < 60
