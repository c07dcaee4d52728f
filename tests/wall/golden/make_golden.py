#!/usr/bin/env python3
"""Writes the expected bulletin files for two walls, line by line as the
bulletin layouts are laid down (independent of the C++ that builds them).

  sample/  the wall A2..A10 and the new line B
  meanwhile/  the wall A3..A10, another node's line, then this node's
  mixed/   empty lines, "@" texts, host action macros, RIPscrip characters
           and a button field separator

Run from this directory: python3 make_golden.py
"""
import os

E = b"\x1b"


def r(byte, n=1):
    return bytes([byte]) * n


def bullg(w):
    cyc = [b"[0;1;33m", b"[0;1;32m", b"[0;1;35m", b"[0;1;36m"]
    L = [
        b"@CLS@" + E + b"[40m" + E + b"[0;1;30m",
        E + b"[0;34m" + r(0xDA) + r(0xC2, 20) + E + b"[0;1;34m" + r(0xC2, 11) + E + b"[0;36m" + r(0xC2, 11) + E + b"[0;1;36m" + r(0xC2, 11) + E + b"[0;1m" + r(0xC2, 24) + r(0xBF),
        E + b"[0;34m" + r(0xC3) + r(0xC5, 19) + E + b"[0;1;34m" + r(0xC5, 11) + E + b"[0;36m" + r(0xC1, 11) + E + b"[0;1;36m" + r(0xC1, 7) + r(0xC5, 4) + E + b"[0;1m" + r(0xC5, 25) + r(0xB4),
        E + b"[0;34m" + r(0xC3) + r(0xC5, 18) + E + b"[0;1;34m" + r(0xC5, 11) + E + b"[0;36m" + r(0xB4) + b" " + E + b"[0;1;35m" + b"Wall Scrawls 2.0 " + E + b"[0;1;36m" + r(0xC3) + r(0xC5, 2) + E + b"[0;1m" + r(0xC5, 26) + r(0xB4),
        E + b"[0;34m" + r(0xC3) + r(0xC5, 17) + E + b"[0;1;34m" + r(0xC5, 11) + E + b"[0;36m" + r(0xC5, 2) + r(0xC2, 9) + E + b"[0;1;36m" + r(0xC2, 9) + r(0xC5, 2) + E + b"[0;1m" + r(0xC5, 27) + r(0xB4),
        E + b"[0;34m" + r(0xC0) + r(0xC1, 16) + E + b"[0;1;34m" + r(0xC1, 11) + E + b"[0;36m" + r(0xC1, 11) + E + b"[0;1;36m" + r(0xC1, 11) + E + b"[0;1m" + r(0xC1, 28) + r(0xD9),
    ]
    for i, line in enumerate(w):
        L.append(b" " + E + cyc[i % 4] + line)
    L += [
        E + b"[0;34m" + r(0xDA) + r(0xC2, 5) + E + b"[0;1;34m" + r(0xC2, 11) + E + b"[0;36m" + r(0xC2, 11) + E + b"[0;1;36m" + r(0xC2, 11) + E + b"[0;1m" + r(0xC2, 39) + r(0xBF),
        E + b"[0;34m" + r(0xC3) + r(0xC5, 4) + E + b"[0;1;34m" + r(0xC5, 11) + E + b"[0;36m" + r(0xC5, 11) + E + b"[0;1;36m" + r(0xC5, 11) + E + b"[0;1m" + r(0xC5, 40) + r(0xB4),
        E + b"[0;34m" + r(0xC3) + r(0xC5, 3) + E + b"[0;1;34m" + r(0xC5, 11) + E + b"[0;36m" + r(0xC5, 11) + E + b"[0;1;36m" + r(0xC5, 11) + E + b"[0;1m" + r(0xC5, 41) + r(0xB4),
        E + b"[0;34m" + r(0xC3) + r(0xC5, 2) + E + b"[0;1;34m" + r(0xC5, 11) + E + b"[0;36m" + r(0xC5, 11) + E + b"[0;1;36m" + r(0xC5, 11) + E + b"[0;1m" + r(0xC5, 42) + r(0xB4),
        E + b"[0;34m" + r(0xC0) + r(0xC1) + E + b"[0;1;34m" + r(0xC1, 11) + E + b"[0;36m" + r(0xC1, 11) + E + b"[0;1;36m" + r(0xC1, 11) + E + b"[0;1m" + r(0xC1, 43) + r(0xD9),
        b"@PAUSE@",
    ]
    return L


def bull(w):
    L = [
        b"@CLS@",
        r(0xDA) + r(0xC2, 77) + r(0xBF),
        r(0xC3) + r(0xC5, 30) + r(0xC1, 18) + r(0xC5, 29) + r(0xB4),
        r(0xC3) + r(0xC5, 29) + r(0xB4) + b" Wall Scrawls 2.0 " + r(0xC3) + r(0xC5, 28) + r(0xB4),
        r(0xC3) + r(0xC5, 30) + r(0xC2, 18) + r(0xC5, 29) + r(0xB4),
        r(0xC0) + r(0xC1, 77) + r(0xD9),
    ]
    L += [b" " + line for line in w]
    L += [
        r(0xDA) + r(0xC2, 77) + r(0xBF),
        r(0xC3) + r(0xC5, 77) + r(0xB4),
        r(0xC3) + r(0xC5, 77) + r(0xB4),
        r(0xC3) + r(0xC5, 77) + r(0xB4),
        r(0xC0) + r(0xC1, 77) + r(0xD9),
        b"@PAUSE@",
    ]
    return L


def bull_at(w):
    cyc = [b" @0E@", b" @0A@", b" @0D@", b" @09@"]
    L = [
        b"@CLS@",
        b"@01@" + r(0xDA) + r(0xC2, 20) + b"@09@" + r(0xC2, 11) + b"@03@" + r(0xC2, 11) + b"@0B@" + r(0xC2, 11) + b"@0F@" + r(0xC2, 24) + r(0xBF),
        b"@01@" + r(0xC3) + r(0xC5, 19) + b"@09@" + r(0xC5, 11) + b"@03@" + r(0xC1, 11) + b"@0B@" + r(0xC1, 7) + r(0xC5, 4) + b"@0F@" + r(0xC5, 25) + r(0xB4),
        b"@01@" + r(0xC3) + r(0xC5, 18) + b"@09@" + r(0xC5, 11) + b"@03@" + r(0xB4) + b" " + b"@0D@" + b"Wall Scrawls 2.0 " + b"@0B@" + r(0xC3) + r(0xC5, 2) + b"@0F@" + r(0xC5, 26) + r(0xB4),
        b"@01@" + r(0xC3) + r(0xC5, 17) + b"@09@" + r(0xC5, 11) + b"@03@" + r(0xC5, 2) + r(0xC2, 9) + b"@0B@" + r(0xC2, 9) + r(0xC5, 2) + b"@0F@" + r(0xC5, 27) + r(0xB4),
        b"@01@" + r(0xC0) + r(0xC1, 16) + b"@09@" + r(0xC1, 11) + b"@03@" + r(0xC1, 11) + b"@0B@" + r(0xC1, 11) + b"@0F@" + r(0xC1, 28) + r(0xD9),
    ]
    for i, line in enumerate(w):
        L.append(cyc[i % 4] + line + b"@07@")
    L += [
        b"@01@" + r(0xDA) + r(0xC2, 5) + b"@09@" + r(0xC2, 11) + b"@03@" + r(0xC2, 11) + b"@0B@" + r(0xC2, 11) + b"@0F@" + r(0xC2, 39) + r(0xBF),
        b"@01@" + r(0xC3) + r(0xC5, 4) + b"@09@" + r(0xC5, 11) + b"@03@" + r(0xC5, 11) + b"@0B@" + r(0xC5, 11) + b"@0F@" + r(0xC5, 40) + r(0xB4),
        b"@01@" + r(0xC3) + r(0xC5, 3) + b"@09@" + r(0xC5, 11) + b"@03@" + r(0xC5, 11) + b"@0B@" + r(0xC5, 11) + b"@0F@" + r(0xC5, 41) + r(0xB4),
        b"@01@" + r(0xC3) + r(0xC5, 2) + b"@09@" + r(0xC5, 11) + b"@03@" + r(0xC5, 11) + b"@0B@" + r(0xC5, 11) + b"@0F@" + r(0xC5, 42) + r(0xB4),
        b"@01@" + r(0xC0) + r(0xC1) + b"@09@" + r(0xC1, 11) + b"@03@" + r(0xC1, 11) + b"@0B@" + r(0xC1, 11) + b"@0F@" + r(0xC1, 43) + r(0xD9),
        b"@PAUSE@",
    ]
    return L


def bullr(w):
    s8 = b"!|1B00000200LI010A08080F0000020407000000"
    s10 = b"!|1B00000200LI010B08080F0000020407000000"
    s12 = b"!|1B00000200LI010C08080F0000020407000000"
    s14 = b"!|1B00000200LI010E08080F0000020407000000"
    s16 = b"!|1B00000200LI010908080F0000020407000000"
    return [
        b"@CLS@",
        b"!|w0000271610|v0000HR9P|*|1K|w0013271610",
        b"!|1B00000200LI020F080F080700020407000000|=00000001|W00",
        b"!|Y04000300|1U0808HK8G0000<><>|1B00000200LI0105080F080700020407000000",
        b"!|1U0G0GHC1410000<>Wall Scrawls 2.0<>|Y02000400",
        b"!|1B00000201DY010E080B010900020407000000",
        b"!|1U0G1CHC1K0000<>Click here to continue!<>^M|Y02000500",
        s8,
        b"!|1U0G1SHC280000<>" + w[0] + b"<>",
        s10,
        b"!|1U0G2GHC2W0000<>" + w[1] + b"<>",
        s12,
        b"!|1U0G34HC3K0000<>" + w[2] + b"<>",
        s14,
        b"!|1U0G3SHC480000<>" + w[3] + b"<>",
        s16,
        b"!|1U0G4GHC4W0000<>" + w[4] + b"<>",
        s8,
        b"!|1U0G54HC5K0000<>" + w[5] + b"<>",
        s10,
        b"!|1U0G5SHC680000<>" + w[6] + b"<>",
        s12,
        b"!|1U0G6GHC6W0000<>" + w[7] + b"<>",
        s14,
        b"!|1U0G74HC7K0000<>" + w[8] + b"<>",
        s16,
        b"!|1U0G7SHC880000<>" + w[9] + b"<>",
        b"!|Y02000400|c08|@0G87" + b"Written By the Wall Scrawls authors" + b"|@EA87" + b"2026 - Wall Scrawls" + b"|c0F",
        b"!|#|#|#@PAUSE@",
        b"!|1K|*|w0000271610|#|#|#",
    ]


def write(case, text_wall, at_wall, rip_wall):
    os.makedirs(case, exist_ok=True)
    files = {"BULLG.BLT": bullg(text_wall), "BULL.BLT": bull(text_wall),
             "BULL@.BLT": bull_at(at_wall), "BULLR.BLT": bullr(rip_wall)}
    for name, lines in files.items():
        with open(os.path.join(case, name), "wb") as f:
            f.write(b"".join(line + b"\r\n" for line in lines))


# The wall A2..A10 after adding B: the lines go in as they are.
sample = [b"A%d" % n for n in range(2, 11)] + [b"B"]
write("sample", sample, sample, sample)

# Another node added its line while this one typed: both go in as they are.
meanwhile = [b"A%d" % n for n in range(3, 11)] + [b"from node 2", b"from node 1"]
write("meanwhile", meanwhile, meanwhile, meanwhile)

# Each line of the mixed wall (kept in sync with bulletins_test.cpp): as
# stored, as BULLG.BLT and BULL.BLT show it (action macros defused), as
# BULL@.BLT shows it between its colour codes (whose "@" may close or open
# a macro with the caller's text), and as BULLR.BLT shows it (action macros
# defused, RIPscrip characters escaped, "<>" broken so that it cannot end a
# button label).
mixed = [
    (b"", b"", b"", b""),
    (b"Meet me @ the arcade",) * 4,
    (b"@0E@yellow@07@ and ^red^ codes",) * 4,
    (b"@HANGUP@", b"@ HANGUP@", b"@ HANGUP@", b"@ HANGUP@"),
    (b"@include:c:\\autoexec.bat@ try", b"@ include:c:\\autoexec.bat@ try",
     b"@ include:c:\\autoexec.bat@ try", b"@ include:c:\\\\autoexec.bat@ try"),
    (b"pipes | and bangs ! and <>^M here", b"pipes | and bangs ! and <>^M here",
     b"pipes | and bangs ! and <>^M here", b"pipes \\| and bangs \\! and < >^M here"),
    (b"type@ then @Exec_Xtrn:5@@type", b"type@ then @ Exec_Xtrn:5@@type",
     b" type@ then @ Exec_Xtrn:5@@ type", b"type@ then @ Exec_Xtrn:5@@type"),
    (b"@USER@ says hi, @MENUX@ stays \x82",) * 4,
    (b"trailing backslash \\ and @include:x", b"trailing backslash \\ and @include:x",
     b"trailing backslash \\ and @ include:x", b"trailing backslash \\\\ and @include:x"),
    (b"", b"", b"", b""),
]
write("mixed", [m[1] for m in mixed], [m[2] for m in mixed], [m[3] for m in mixed])
