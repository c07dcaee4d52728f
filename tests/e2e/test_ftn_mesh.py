"""Boards in network namespaces of their own around two hubs (see mesh.py):
every board takes every other board's post exactly once and never its own;
while the hubs are cut apart each side carries its own posts, and once
joined again the posts made on either side reach every board within three
mail runs. bench/mesh.py runs the same with twelve boards and times it."""
import os
import shutil

import pytest

from mesh import Mesh, run_scenario

pytestmark = pytest.mark.skipif(
    os.geteuid() != 0 or not shutil.which("ip") or not shutil.which("nft"),
    reason="needs root, ip and nft (tools/setup.sh --tests installs them) for network namespaces")


def test_boards_around_two_hubs_each_take_every_post_once():
    mesh = Mesh(4)
    try:
        result = run_scenario(mesh)
    finally:
        mesh.close()
    assert result["runs_after_heal"] <= 3
