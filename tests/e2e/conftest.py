"""Run by CTest, the end-to-end tests get the build's paths in four
variables; run by hand (python3 -m pytest tests/e2e) they default to the
source tree these files are in and its build/ folder."""
import os
import sys

_here = os.path.dirname(os.path.abspath(__file__))
_source = os.path.normpath(os.path.join(_here, "..", ".."))
os.environ.setdefault("SCRAWL_SOURCE_DIR", _source)
os.environ.setdefault("SCRAWL_BUILD_DIR", os.path.join(os.environ["SCRAWL_SOURCE_DIR"], "build"))
os.environ.setdefault("SCRAWL_BIN", os.path.join(os.environ["SCRAWL_BUILD_DIR"], "scrawl"))
os.environ.setdefault("SCRAWL_SANITIZED", "0")

sys.path.insert(0, _here)
