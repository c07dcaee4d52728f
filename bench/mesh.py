#!/usr/bin/env python3
"""Many boards by simulation: BOARDS boards (default 12), each in a network
namespace of its own with its own binkd, crashmail (rebuilt from Debian's
source) and door, around two hubs, through the scenario of
tests/e2e/mesh.py: posts while connected, posts while the hubs are cut
apart with nftables, then joined again. Prints the number of mail runs and
the time until every post had reached every board. Needs root.

    sudo bench/mesh.py [BOARDS]     # after building build/scrawl"""
import os
import sys

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
os.environ.setdefault("SCRAWL_BIN", os.path.join(top, "build/scrawl"))
os.environ.setdefault("SCRAWL_SOURCE_DIR", top)
sys.path.insert(0, os.path.join(top, "tests/e2e"))

from mesh import Mesh, run_scenario  # noqa: E402


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 12
    mesh = Mesh(count)
    try:
        r = run_scenario(mesh, lambda text: print("  " + text, flush=True))
    finally:
        mesh.close()
    print("| Boards | Posts | Mail runs | One run (median) | Runs after healing | "
          "Healing to every post in | Whole scenario |")
    print("|---|---|---|---|---|---|---|")
    print(f"| {r['boards']} | {r['posts']} | {r['runs']} | {r['run_seconds']:.1f} s | "
          f"{r['runs_after_heal']} | {r['seconds_after_heal']:.1f} s | {r['seconds_total']:.1f} s |")


if __name__ == "__main__":
    main()
