#!/usr/bin/env python3
"""Draws the native label of a default record (print_module_test writes setup_default.zpl) with
the independent renderer, once as written and once without its setup block, and checks that
both have the same pixels and that the label is not blank: no setup command swallows a field.

usage: setup_render_check.py ARTIFACTS_DIR FIXTURES_DIR     (exit 77: renderer not installed)
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "fields"))
from count_pixels import decode_png  # noqa: E402


def render(renderer, zpl_path, png_path):
    subprocess.run(["node", os.path.join(renderer, "render.js"), zpl_path, png_path], check=True)
    return decode_png(png_path)


def main():
    artifacts, fixtures = sys.argv[1], sys.argv[2]
    renderer = os.path.join(fixtures, "zpl_render")
    if not shutil.which("node") or not os.path.isdir(
            os.path.join(renderer, "node_modules", "zpl-renderer-js")):
        print("SKIP: the ZPL renderer is not installed (run npm install in %s)" % renderer)
        return 77
    job_path = os.path.join(artifacts, "setup_default.zpl")
    job = open(job_path, "rb").read()
    end = job.find(b"^XZ\r\n")
    if not job.startswith(b"^XA\r\n^SZ2") or end < 0:
        print("the job does not begin with its setup block")
        return 1
    bare_path = os.path.join(artifacts, "setup_default_bare.zpl")
    with open(bare_path, "wb") as out:
        out.write(job[end + 5:])
    with_setup = render(renderer, job_path, os.path.join(artifacts, "setup_default.png"))
    without = render(renderer, bare_path, os.path.join(artifacts, "setup_default_bare.png"))
    inked = sum(1 for row in without[2] for v in row if v < 128)
    if inked == 0:
        print("the label without its setup block is blank")
        return 1
    if with_setup != without:
        print("the setup block changes the label's pixels")
        return 1
    print("same pixels with and without the setup block (%d inked)" % inked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
