"""What the rendered checks of the print host share: the renderer's folder (or a skip), a
fresh picture folder, and one label drawn on a 2 x 1 in label at 8 dots per millimetre."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "fixtures", "zpl_render"))
from zpl_render import read_png as decode_png  # noqa: E402

SKIP = 77


def renderer_folder(fixtures):
    """The renderer's npm folder; None (after saying so) when it is not installed."""
    renderer = os.path.join(fixtures, "zpl_render")
    if not shutil.which("node") or not os.path.isdir(
            os.path.join(renderer, "node_modules", "zpl-renderer-js")):
        print("SKIP: the ZPL renderer is not installed (run npm install in %s)" % renderer)
        return None
    return renderer


def fresh_folder(artifacts, name):
    folder = os.path.join(artifacts, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def render_small_label(renderer, zpl, png):
    """The picture (width, height, rows of grey) of a 50.8 x 25.4 mm label."""
    subprocess.run(["node", os.path.join(renderer, "render.js"), zpl, png, "50.8", "25.4", "8"],
                   check=True)
    return decode_png(png)
