#!/usr/bin/env python3
"""Reads back what print_module_test had the print host write for images with a size beside
their dots and for QR Code manual data whose modes alternate:
- each image job (ARTIFACTS/image_sizes/*.zpl), drawn by the independent renderer, must show
  at its origin exactly the dots of NAME.expected.pbm (the source cut or padded with white),
  and white around them;
- each manual QR label (ARTIFACTS/qr_manual_*.zpl) must decode with zbarimg to the data
  beside it (NAME.txt).
Skips (77) when node, the renderer or zbarimg is not installed.

    host_decode_check.py ARTIFACTS_DIR FIXTURES_DIR
"""
import glob
import os
import subprocess
import sys

ORIGIN = (40, 40)  # where the test places every image
MARGIN = 4  # dots around an image that must stay white


def dot_rows(path, x=0, y=0, width=None, height=None):
    """Rows of "0"/"1" (1 inked) of a picture or a PBM, or of a rectangle of it."""
    _, _, rows = zpl_render.dots(path)
    rows = rows[y:] if height is None else rows[y:y + height]
    return ["".join(str(dot) for dot in (row[x:] if width is None else row[x:x + width]))
            for row in rows]


def render(out, files):
    why = zpl_render.render_many(out, files)
    if why:
        print("renderer failed:\n" + why)
        sys.exit(1)


def main():
    artifacts = sys.argv[1]
    zpl_render.skip_unless_ready("zbarimg")
    failed = 0

    images = sorted(glob.glob(os.path.join(artifacts, "image_sizes", "*.zpl")))
    qr = sorted(glob.glob(os.path.join(artifacts, "qr_manual_*.zpl")))
    if len(images) != 8 or len(qr) != 3:
        print("expected 8 image jobs and 3 QR jobs from print_module_test, found %d and %d" %
              (len(images), len(qr)))
        return 1

    render(os.path.join(artifacts, "image_sizes"), images)
    for job in images:
        name = os.path.basename(job)[:-4]
        expected = dot_rows(job[:-4] + ".expected.pbm")
        height, width = len(expected), len(expected[0])
        # The expected dots inside a white frame of MARGIN dots.
        framed = ["0" * (width + 2 * MARGIN)] * MARGIN
        framed += ["0" * MARGIN + row + "0" * MARGIN for row in expected]
        framed += ["0" * (width + 2 * MARGIN)] * MARGIN
        got = dot_rows(job[:-4] + ".png", ORIGIN[0] - MARGIN, ORIGIN[1] - MARGIN,
                       width + 2 * MARGIN, height + 2 * MARGIN)
        ok = got == framed
        failed += not ok
        print("%-4s image %-16s %dx%d" % ("ok" if ok else "FAIL", name, width, height))
        if not ok:
            print("     expected\n       " + "\n       ".join(framed))
            print("     rendered\n       " + "\n       ".join(got))

    qr_out = os.path.join(artifacts, "qr_manual")
    os.makedirs(qr_out, exist_ok=True)
    render(qr_out, qr)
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
    sys.path.insert(0, os.path.join(sys.argv[2], "zpl_render"))
    import zpl_render
    sys.exit(main())
