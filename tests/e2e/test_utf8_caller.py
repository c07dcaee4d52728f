"""Callers whose terminal decodes UTF-8: the probe finds out, the art arrives
as its Unicode characters, typed UTF-8 comes in as CP437, and a CP437
caller still gets the bytes it always got."""
import os
import re

from harness import Door, Terminal, make_install, read_bytes

DOOR_SYS = ("\r\n".join(["COM1:", "19200", "8", "3", "38400", "Y", "N", "N", "N", "PAT CALLER",
                         "SPRINGFIELD", "555-0100", "555-0101", "SECRET", "30", "12",
                         "12/01/26", "2700", "45", "GR", "24", "N", "1,2", "1",
                         "12/31/27", "42", "Z", "3", "4", "0", "1024", "01/02/70"]) +
            "\r\n").encode()
# What the UTF-8 question adds to the probe on a terminal that shows each
# byte: the wide character, a request, and the two columns blanked again.
CP437_QUESTION = re.compile(rb"\xc3\xa4\x1b\[6n(\x1b\[\d+;\d+H)  \1")
UTF8_QUESTION = re.compile(rb"\xc3\xa4\x1b\[6n(\x1b\[\d+;\d+H) \1")


def start(caller, env=None, extra=None):
    d = make_install({"DOOR.SYS": DOOR_SYS,
                      "SCRAWL.CFG": b"DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n", **(extra or {})})
    door = Door(["SCRAWL.CFG"], cwd=d, sysop=False,
                env={"LINTEL_COM1": caller.slave_path, **(env or {})})
    return d, door


def opening_screen(encoding, env=None):
    """The screen and bytes a caller gets up to the opening screen's prompt."""
    caller = Terminal(encoding)
    d, door = start(caller, env)
    try:
        caller.wait_for("Press <ENTER> to Continue", timeout=15)
        caller.pump(0.3)
        return caller.screen.display, caller.raw
    finally:
        door.close()
        caller.close()


def test_utf8_caller_sees_the_art_as_a_cp437_caller_does():
    utf8_screen, utf8_raw = opening_screen("utf-8")
    cp437_screen, cp437_raw = opening_screen("cp437")
    art = "".join(utf8_screen)
    assert "█" in art and "─" in art and "│" in art    # bricks and boxes
    assert utf8_screen == cp437_screen
    # On the UTF-8 line no byte goes out alone above ASCII after the probe.
    after_probe = utf8_raw[UTF8_QUESTION.search(utf8_raw).end():]
    after_probe.decode("utf-8")                          # strict: no stray byte
    assert b"\xe2\x96\x88" in after_probe                # the brick's UTF-8
    assert b"\xdb" not in after_probe


def test_cp437_caller_gets_todays_bytes_apart_from_the_probe():
    _, asked = opening_screen("cp437")
    _, forced = opening_screen("cp437", env={"LINTEL_CHARSET": "cp437"})
    assert CP437_QUESTION.search(asked) and b"\xc3\xa4" not in forced
    assert CP437_QUESTION.sub(b"", asked) == forced
    assert b"\xdb" in forced


def add_line(caller, door, typed):
    """Adds one line as typed (a list of writes), views the wall, leaves."""
    caller.wait_for("Press <ENTER> to Continue", timeout=15)
    caller.send(b"\r")
    caller.wait_for("Would you like to add to the wall [Y/n]?")
    caller.send(b"Y")
    caller.wait_for(">--------1")
    for piece in typed + [b"\r"]:
        caller.send(piece)
        caller.pump(0.1)
    caller.wait_for("Would you like to view the wall [Y/n]?")
    caller.send(b"y")
    caller.pump(0.5)
    screen = caller.text()
    caller.send(b"\r")
    caller.wait_for("Press <ENTER> to Continue")
    caller.send(b"\r")
    assert door.wait(10, pump=[caller]) == 0
    return screen


def test_utf8_text_typed_in_pieces_stores_nothing_broken():
    caller = Terminal("utf-8")
    d, door = start(caller)
    try:
        # "café über € ok", each multibyte character cut between two writes.
        screen = add_line(caller, door,
                          [b"caf\xc3", b"\xa9 \xc3", b"\xbcber \xe2\x82", b"\xac ok"])
    finally:
        door.close()
        caller.close()
    assert "café über  ok" in screen
    wall = read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")
    assert wall[9] == b"caf\x82 \x81ber  ok"


# Characters a UTF-8 caller types and the CP437 byte each is stored as;
# None where CP437 has no such character (no best fit: Ã is not A).
LETTERS = [("ü", 0x81), ("ß", 0xE1), ("ö", 0x94), ("½", 0xAB), ("é", 0x82), ("Ñ", 0xA5),
           ("£", 0x9C), ("α", 0xE0), ("Σ", 0xE4), ("°", 0xF8), ("±", 0xF1), ("░", 0xB0),
           ("╬", 0xCE), ("■", 0xFE), ("€", None), ("’", None), ("Ã", None), ("😀", None),
           ("\u00a0", None), ("⌂", None)]


def test_utf8_callers_letters_are_stored_and_posted_as_cp437():
    text = "Grüße aus Köln, ½ Straße " + "".join(ch for ch, _ in LETTERS)
    table = dict(LETTERS)
    stored = b"".join(ch.encode() if ch not in table else
                      bytes([table[ch]]) if table[ch] else b"" for ch in text)
    caller = Terminal("utf-8")
    d, door = start(caller)
    try:
        screen = add_line(caller, door, [ch.encode() for ch in text])
    finally:
        door.close()
        caller.close()
    assert "Grüße aus Köln, ½ Straße üßö½éÑ£αΣ°±░╬■" in screen
    assert read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")[9] == stored
    for bulletin in ("BULL.BLT", "BULLG.BLT", "BULL@.BLT", "BULLR.BLT"):
        assert stored in read_bytes(os.path.join(d, bulletin)), bulletin
    # The dropped characters are noted for the sysop, once for the visit.
    log = read_bytes(os.path.join(d, "LINTEL.ERR")).splitlines()
    assert len(log) == 1 and b"the caller typed has no CP437 form" in log[0], log


def test_cp437_callers_bytes_above_127_are_never_taken():
    caller = Terminal("cp437")
    d, door = start(caller, env={"LINTEL_CHARSET": "cp437"})
    try:
        add_line(caller, door, [b"K\x94ln \xab \xdb ok"])
    finally:
        door.close()
        caller.close()
    assert read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")[9] == b"Kln   ok"


def test_a_forced_utf8_needs_no_answer():
    """The plain track: no answer to the probe, the setting alone."""
    caller = Terminal("utf-8", answer_probe=False)
    d, door = start(caller, env={"LINTEL_CHARSET": "utf-8"},
                    extra={"MAIN.ASC": b"A brick \xdb in a \xc9\xcd\xbb\r\n"})
    try:
        caller.wait_for("A brick █ in a ╔═╗", timeout=15)
        assert b"\xc3\xa4" not in caller.raw          # nothing asked
        caller.raw.decode("utf-8")
    finally:
        door.close()
        caller.close()
