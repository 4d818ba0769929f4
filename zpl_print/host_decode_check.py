#!/usr/bin/env python3
"""Reads back what print_module_test had the print host write for images with a size beside
their dots and for QR Code manual data whose modes alternate:
- each image job (ARTIFACTS/image_sizes/*.zpl), drawn by the independent renderer, must show
  at its origin exactly the dots of NAME.expected.pbm (the source cut or padded with white),
  and white around them;
- each manual QR label (ARTIFACTS/qr_manual_*.zpl) must decode with zbarimg to the data
  beside it (NAME.txt).
Skips (77) when node, the renderer, ImageMagick or zbarimg is not installed.

    host_decode_check.py ARTIFACTS_DIR FIXTURES_DIR
"""
import glob
import os
import shutil
import subprocess
import sys

ORIGIN = (40, 40)  # where the test places every image
MARGIN = 4  # dots around an image that must stay white


def skip(why):
    print("SKIP: " + why)
    sys.exit(77)


def read_p1(text):
    """Rows of "0"/"1" of a plain PBM (comments none)."""
    tokens = text.split()
    assert tokens[0] == "P1", tokens[0]
    width, height = int(tokens[1]), int(tokens[2])
    dots = "".join(tokens[3:])
    return [dots[y * width:(y + 1) * width] for y in range(height)]


def rendered_dots(png, x, y, width, height):
    """The renderer's dots (1 black) in a rectangle of its picture."""
    run = subprocess.run(["convert", png, "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                          "+repage", "-threshold", "50%", "-compress", "none", "pbm:-"],
                         capture_output=True, check=True)
    return read_p1(run.stdout.decode("ascii"))


def render(renderer, out, files):
    run = subprocess.run(["node", os.path.join(renderer, "render_many.js"), out] + files,
                         capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        print("renderer failed:\n" + run.stderr)
        sys.exit(1)


def main():
    artifacts, fixtures = sys.argv[1], sys.argv[2]
    renderer = os.path.join(fixtures, "zpl_render")
    if not shutil.which("node") or not os.path.isdir(
            os.path.join(renderer, "node_modules", "zpl-renderer-js")):
        skip("the ZPL renderer is not installed (run npm install in %s)" % renderer)
    for tool in ("convert", "zbarimg"):
        if not shutil.which(tool):
            skip(tool + " is not installed (scripts/setup installs it)")
    failed = 0

    images = sorted(glob.glob(os.path.join(artifacts, "image_sizes", "*.zpl")))
    qr = sorted(glob.glob(os.path.join(artifacts, "qr_manual_*.zpl")))
    if len(images) != 8 or len(qr) != 3:
        print("expected 8 image jobs and 3 QR jobs from print_module_test, found %d and %d" %
              (len(images), len(qr)))
        return 1

    render(renderer, os.path.join(artifacts, "image_sizes"), images)
    for job in images:
        name = os.path.basename(job)[:-4]
        expected = read_p1(open(job[:-4] + ".expected.pbm").read())
        height, width = len(expected), len(expected[0])
        # The expected dots inside a white frame of MARGIN dots.
        framed = ["0" * (width + 2 * MARGIN)] * MARGIN
        framed += ["0" * MARGIN + row + "0" * MARGIN for row in expected]
        framed += ["0" * (width + 2 * MARGIN)] * MARGIN
        got = rendered_dots(job[:-4] + ".png", ORIGIN[0] - MARGIN, ORIGIN[1] - MARGIN,
                            width + 2 * MARGIN, height + 2 * MARGIN)
        ok = got == framed
        failed += not ok
        print("%-4s image %-16s %dx%d" % ("ok" if ok else "FAIL", name, width, height))
        if not ok:
            print("     expected\n       " + "\n       ".join(framed))
            print("     rendered\n       " + "\n       ".join(got))

    qr_out = os.path.join(artifacts, "qr_manual")
    os.makedirs(qr_out, exist_ok=True)
    render(renderer, qr_out, qr)
    for job in qr:
        name = os.path.basename(job)[:-4]
        data = open(job[:-4] + ".txt", "rb").read().decode("latin1")
        png = os.path.join(qr_out, name + ".png")
        run = subprocess.run(["zbarimg", "-q", "--raw", png], capture_output=True, timeout=60)
        got = run.stdout.decode("latin1")
        got = got[:-1] if got.endswith("\n") else got
        ok = got == data
        failed += not ok
        print("%-4s QR manual %-20s %d characters" % ("ok" if ok else "FAIL", name, len(data)))
        if not ok:
            print("     expected %r\n     decoded  %r" % (data, got))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
