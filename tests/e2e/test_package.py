"""The Debian package as a sysop makes it: a fresh tree where only the door
is built, CPack, then lintian over the package, and the package unpacked
into a scratch root with a whole headless visit run from the installed
files; the sysop's routine it ships (the systemd units, the logrotate
entry, the bash completion) checked by the tools that read them, and
--init giving an installation to the host's user."""
import gzip
import os
import shutil
import subprocess
import tempfile

import pytest

from harness import SOURCE, Door, Terminal, read_bytes

# What the program links against, and so all the package may depend on.
ALLOWED_DEPENDS = {"libc6", "libgcc-s1", "libstdc++6"}

# The package is made from the optimised build, never from a sanitizer
# build: one run of this test is enough.
pytestmark = pytest.mark.skipif(os.environ.get("SCRAWL_SANITIZED") == "1",
                                reason="the package is made from the optimised build")


@pytest.fixture(scope="module")
def unpacked():
    work = tempfile.mkdtemp(prefix="scrawl-deb-")
    try:
        tree = os.path.join(work, "build")
        subprocess.run(["cmake", "-S", SOURCE, "-B", tree, "-DBUILD_TESTING=OFF"], check=True,
                       capture_output=True, timeout=120)
        subprocess.run(["cmake", "--build", tree, "--target", "scrawl", "-j",
                        str(os.cpu_count() or 2)], check=True, capture_output=True, timeout=240)
        p = subprocess.run(["cpack", "--config", os.path.join(tree, "CPackConfig.cmake"),
                            "-B", work], capture_output=True, text=True, timeout=120)
        assert p.returncode == 0, p.stdout + p.stderr
        debs = [f for f in os.listdir(work) if f.startswith("scrawl_") and f.endswith(".deb")]
        assert len(debs) == 1, os.listdir(work)
        deb = os.path.join(work, debs[0])
        root = os.path.join(work, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        yield deb, root
    finally:
        shutil.rmtree(work, ignore_errors=True)


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], check=True, capture_output=True,
                          text=True).stdout.strip()


def test_package_declares_its_libraries_and_nothing_else(unpacked):
    deb, _ = unpacked
    assert field(deb, "Package") == "scrawl"
    assert field(deb, "Version") == "2.0"
    names = {d.split("(")[0].strip() for d in field(deb, "Depends").split(",")}
    assert "libc6" in names  # the C++ runtime is linked in
    assert names <= ALLOWED_DEPENDS, names


def test_lintian_finds_nothing_wrong_and_the_door_is_hardened(unpacked):
    deb, _ = unpacked
    p = subprocess.run(["lintian", "--display-info", deb], capture_output=True, text=True,
                       timeout=240)
    tags = [line for line in p.stdout.splitlines() if line[:2] in ("E:", "W:", "I:")]
    # Errors and warnings of any kind; of the notes, those that say the
    # door lacks a hardening flag (bind now, fortified calls, PIE, RELRO).
    bad = [t for t in tags if t[:2] in ("E:", "W:") or "hardening-" in t]
    assert bad == [] and p.returncode == 0, p.stdout + p.stderr


def test_package_holds_program_sample_guide_and_manual(unpacked):
    _, root = unpacked
    usr = os.path.join(root, "usr")
    for path in ["bin/scrawl", "share/doc/scrawl/guide.md", "share/man/man1/scrawl.1.gz",
                 "share/scrawl/sample/SCRAWL.CFG", "share/scrawl/sample/README.txt",
                 "share/scrawl/sample/tools/make_art.py",
                 "share/scrawl/sample/tools/check_art.py"]:
        assert os.path.isfile(os.path.join(usr, path)), path
    # The sysop's guide, not the developers' README; it points at nothing
    # the package lacks.
    assert not os.path.exists(os.path.join(usr, "share/doc/scrawl/README.md"))
    guide = read_bytes(os.path.join(usr, "share/doc/scrawl/guide.md"))
    assert b"tools/" not in guide and b"tests/" not in guide
    assert os.access(os.path.join(usr, "bin/scrawl"), os.X_OK)
    manual = gzip.decompress(read_bytes(os.path.join(usr, "share/man/man1/scrawl.1.gz")))
    if shutil.which("groff"):
        # -ww: every warning; -z: typeset without output.
        p = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z"], input=manual,
                           capture_output=True)
        assert p.returncode == 0 and p.stderr == b"", p.stderr
    for section in [b"SYNOPSIS", b"CONFIGURATION FILE", b"SCRAWL.INI", b"ENVIRONMENT", b"FILES",
                    b"EXIT STATUS", b"EXAMPLES", b"BUGS", b"AUTHOR"]:
        assert b".SH " + section in manual, section
    files = manual.split(b".SH FILES")[1].split(b".SH ")[0]
    for name in [b"SCRAWL.CFG", b"SCRAWL.INI", b"SCRAWL.DTA", b"SCRAWL.SRC", b"SCRAWL.IDS",
                 b"SCRAWL.OUT", b"SCRAWL.JNL", b"SCRAWL.LCK", b".SCRAWL.CHG.WAIT.", b"LINTEL.ERR",
                 b"filter_log", b"web_page", b"ibol_jam", b"BULLR.BLT", b"PCBOARD.DAT"]:
        assert name in files, name
    if shutil.which("man"):
        page = subprocess.run(["man", "-l", "-"], input=manual, capture_output=True, timeout=30,
                              env=dict(os.environ, MANWIDTH="80", MANPAGER="cat")).stdout
        wide = [line for line in page.decode().splitlines() if len(line) > 80]
        assert page and wide == [], wide


ROUTINE = ["lib/systemd/system/scrawl-sync@.service", "lib/systemd/system/scrawl-sync@.timer",
           "share/scrawl/logrotate", "share/bash-completion/completions/scrawl"]


def test_package_holds_the_sysops_routine(unpacked):
    _, root = unpacked
    for path in ROUTINE:
        assert os.path.isfile(os.path.join(root, "usr", path)), path
    service = read_bytes(os.path.join(root, "usr", ROUTINE[0])).decode()
    assert "ExecStart=/usr/bin/scrawl --sync SCRAWL.CFG" in service
    assert "WorkingDirectory=%f" in service


@pytest.mark.skipif(shutil.which("systemd-analyze") is None, reason="no systemd-analyze")
def test_systemd_accepts_the_units_for_an_installation(unpacked):
    _, root = unpacked
    with tempfile.TemporaryDirectory() as units:
        # An instance of each template, its program the unpacked one (the
        # check wants it to exist).
        for name in ("scrawl-sync@.service", "scrawl-sync@.timer"):
            text = read_bytes(os.path.join(root, "usr/lib/systemd/system", name)).decode()
            text = text.replace("/usr/bin/scrawl", os.path.join(root, "usr/bin/scrawl"))
            with open(os.path.join(units, name.replace("@", "@srv-bbs-doors-scrawl")), "w") as f:
                f.write(text)
        p = subprocess.run(["systemd-analyze", "verify", "--man=no"] +
                           [os.path.join(units, n) for n in sorted(os.listdir(units))],
                           capture_output=True, text=True, timeout=60)
        assert p.returncode == 0 and p.stderr == "", p.stderr


def complete(root, line):
    """What bash-completion offers for the last word of line, with the
    package's completion loaded as bash-completion loads it."""
    words = line.split(" ")
    script = ("source /usr/share/bash-completion/bash_completion; "
              f"source {root}/usr/share/bash-completion/completions/scrawl; "
              'COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; '
              'COMP_POINT=${#COMP_LINE}; complete -p scrawl >/dev/null && _scrawl; '
              'printf "%s\n" "${COMPREPLY[@]}"')
    p = subprocess.run(["bash", "-c", script, "bash"] + words, capture_output=True, text=True,
                       timeout=30, cwd=os.path.join(root, "usr/share/scrawl/sample"))
    assert p.returncode == 0, p.stderr
    return set(p.stdout.split())


@pytest.mark.skipif(not os.path.exists("/usr/share/bash-completion/bash_completion"),
                    reason="bash-completion is not installed")
def test_bash_completes_the_options_and_the_configuration(unpacked):
    _, root = unpacked
    cases = [("scrawl --", {"--sync", "--web", "--list", "--remove", "--init", "--help",
                            "--version"}),
             ("scrawl --s", {"--sync"}),
             ("scrawl --sync S", {"SCRAWL.CFG"}),
             ("scrawl --remove 1", {"1", "10"}),
             ("scrawl --remove 7 SC", {"SCRAWL.CFG"}),
             ("scrawl L", {"LOCAL"}),
             ("scrawl --init /tmp/x --u", {"--user"}),
             ("scrawl --sync SCRAWL.CFG ", set()),
             ("scrawl --init /tmp/x --user roo", {"root"})]
    for line, offered in cases:
        assert complete(root, line) == offered, line


def printed_entry(steps):
    """The logrotate entry --init printed, without its indent."""
    lines = steps.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("The logs:")) + 1
    return "\n".join(line[2:] for line in lines[start:]) + "\n"


@pytest.mark.skipif(os.geteuid() != 0, reason="giving a folder to another user needs root")
def test_init_gives_the_installation_to_the_hosts_user_and_its_logs_rotate(unpacked):
    _, root = unpacked
    program = os.path.join(root, "usr/bin/scrawl")
    with tempfile.TemporaryDirectory() as top:
        os.chmod(top, 0o755)
        d = os.path.join(top, "bbs")
        # A link in the folder's place is refused before anything is copied.
        os.mkdir(os.path.join(top, "real"))
        os.symlink("real", os.path.join(top, "link"))
        p = subprocess.run([program, "--init", os.path.join(top, "link"), "--user", "nobody"],
                           capture_output=True, text=True, timeout=10)
        assert p.returncode == 1 and "is a symbolic link" in p.stderr, p.stderr
        assert os.listdir(os.path.join(top, "real")) == []

        p = subprocess.run([program, "--init", d, "--user", "nobody"], capture_output=True,
                           text=True, timeout=10)
        assert p.returncode == 0, p.stderr
        nobody = (os.stat(d).st_uid, os.stat(d).st_gid)
        assert nobody[0] == 65534
        for name in ["SCRAWL.DTA", "SCRAWL.CFG", "tools", "tools/make_art.py"]:
            st = os.stat(os.path.join(d, name))
            assert (st.st_uid, st.st_gid) == nobody, name
        assert "  User=nobody\n" in p.stdout

        if shutil.which("logrotate") is None:
            return
        # The printed entry rotates the log as nobody; the door's next line
        # makes a new log, and the rotated one keeps every line.
        conf = os.path.join(top, "scrawl.logrotate")
        with open(conf, "w") as f:
            f.write(printed_entry(p.stdout))
        with open(os.path.join(d, "LINTEL.ERR"), "w") as f:
            f.write("an old line\n")
        r = subprocess.run(["logrotate", "-f", "-s", os.path.join(top, "state"), conf],
                           capture_output=True, text=True, timeout=30)
        assert r.returncode == 0, r.stdout + r.stderr
        assert read_bytes(os.path.join(d, "LINTEL.ERR.1")) == b"an old line\n"
        assert not os.path.exists(os.path.join(d, "LINTEL.ERR"))
        subprocess.run([program, "NOPE.CFG"], cwd=d, capture_output=True, timeout=10,
                       stdin=subprocess.DEVNULL)
        assert b"NOPE.CFG" in read_bytes(os.path.join(d, "LINTEL.ERR"))


def test_installed_door_makes_an_installation_and_runs_a_visit(unpacked):
    _, root = unpacked
    program = os.path.join(root, "usr/bin/scrawl")
    with tempfile.TemporaryDirectory() as top:
        d = os.path.join(top, "bbs")
        p = subprocess.run([program, "--init", d], capture_output=True, timeout=10)
        assert p.returncode == 0, p.stderr
        caller = Terminal("cp437")
        door = Door(["SCRAWL.CFG"], cwd=d, sysop=False, stdio_line=caller,
                    env={"LINTEL_COM1": "stdio"}, program=program)
        try:
            caller.wait_for("Press <ENTER> to Continue", timeout=15)
            caller.send("\r")
            caller.wait_for("Would you like to add to the wall [Y/n]?")
            caller.send("y")
            caller.wait_for(">--------1")
            caller.type("Installed and scrawling\r")
            caller.wait_for("Would you like to view the wall [Y/n]?")
            caller.send("y")
            caller.wait_for("Installed and scrawling")
            caller.send("\r")
            caller.wait_for("Press <ENTER> to Continue")
            caller.send("\r")
            caller.wait_for("reloads.")
            assert door.wait(10, pump=[caller]) == 0
        finally:
            door.close()
            caller.close()
        assert read_bytes(os.path.join(d, "SCRAWL.DTA")).split(b"\r\n")[9] == \
            b"Installed and scrawling"
        assert b"Installed and scrawling" in read_bytes(os.path.join(d, "BULL.BLT"))
        assert read_bytes(os.path.join(d, "DOOR.SYS")).startswith(b"COM1:")
