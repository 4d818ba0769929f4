#!/usr/bin/env python3
"""Draws the native label of a default record (print_module_test writes setup_default.zpl) with
the independent renderer, once as written and once without its setup block, and checks that
both have the same pixels and that the label is not blank: no setup command swallows a field.

usage: setup_render_check.py ARTIFACTS_DIR FIXTURES_DIR     (exit 77: renderer not installed)
"""
import os
import sys


def render(zpl_path, png_path):
    zpl_render.render(zpl_path, png_path)
    return zpl_render.read_png(png_path)


def main():
    artifacts = sys.argv[1]
    zpl_render.skip_unless_ready()
    job_path = os.path.join(artifacts, "setup_default.zpl")
    job = open(job_path, "rb").read()
    end = job.find(b"^XZ\r\n")
    if not job.startswith(b"^XA\r\n^SZ2") or end < 0:
        print("the job does not begin with its setup block")
        return 1
    bare_path = os.path.join(artifacts, "setup_default_bare.zpl")
    with open(bare_path, "wb") as out:
        out.write(job[end + 5:])
    with_setup = render(job_path, os.path.join(artifacts, "setup_default.png"))
    without = render(bare_path, os.path.join(artifacts, "setup_default_bare.png"))
    inked = sum(1 for row in without[2] for v in row if v < zpl_render.INKED_BELOW)
    if inked == 0:
        print("the label without its setup block is blank")
        return 1
    if with_setup != without:
        print("the setup block changes the label's pixels")
        return 1
    print("same pixels with and without the setup block (%d inked)" % inked)
    return 0


if __name__ == "__main__":
    sys.path.insert(0, os.path.join(sys.argv[2], "zpl_render"))
    import zpl_render
    sys.exit(main())
