"""Debian's headless Chromium, opening a local file: the DOM as the browser
built it, and screenshots in the light or the dark colour scheme.

Each run gets a fresh profile and nothing that reaches out (no sync, no
component updates, no background requests); the sandbox is given up only
when running as root, where Chromium refuses it."""
import os
import shutil
import subprocess
import tempfile

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")


def run(page, *flags, timeout=60):
    profile = tempfile.mkdtemp(prefix="scrawl-chromium-")
    try:
        cmd = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--user-data-dir=" + profile]
        if os.geteuid() == 0:
            cmd.append("--no-sandbox")
        cmd += list(flags) + ["file://" + os.path.abspath(page)]
        return subprocess.run(cmd, capture_output=True, timeout=timeout, check=True,
                              stdin=subprocess.DEVNULL).stdout
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def dump_dom(page):
    """The page's DOM after loading, serialised as HTML."""
    return run(page, "--dump-dom").decode("utf-8")


def screenshot(page, png, dark, width=800, height=600):
    """A PNG of the page's first width x height pixels; dark picks the
    scheme that prefers-color-scheme reports."""
    scheme = 0 if dark else 1  # Blink's numbering: 0 dark, 1 light
    run(page, "--hide-scrollbars", f"--window-size={width},{height}",
        f"--blink-settings=preferredColorScheme={scheme}", "--screenshot=" + os.path.abspath(png))
