"""Counts black pixels of the rendered shapes page where its shapes are and where they are not.

usage: count_pixels.py PAGE.png     (the renderer fixture's folder on PYTHONPATH: zpl_render.py)
"""
import sys

from zpl_render import read_png


def black(grey, x0, y0, x1, y1):
    """Black pixels in the half-open rectangle [x0, x1) x [y0, y1)."""
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if grey[y][x] < 128)


def main():
    width, height, grey = read_png(sys.argv[1])
    print("page %d x %d" % (width, height))
    failures = []

    def expect(what, x0, y0, x1, y1, low, high):
        area = (x1 - x0) * (y1 - y0)
        count = black(grey, x0, y0, x1, y1)
        ok = low * area <= count <= high * area
        print("%-40s %6d of %6d black %s" % (what, count, area, "ok" if ok else "FAIL"))
        if not ok:
            failures.append(what)

    # The shapes of the page (dots = pixels at 8 dots per mm).
    expect("filled box 100x40 at 10,20", 12, 22, 108, 58, 1.0, 1.0)
    expect("outside the filled box", 10, 64, 110, 100, 0, 0)
    expect("outline box border", 300, 30, 303, 110, 1.0, 1.0)
    expect("outline box inside", 306, 26, 394, 114, 0, 0)
    # Away from the rounded corners.
    expect("rounded box inside", 520, 26, 600, 74, 0, 0)
    expect("rounded box inside, sides", 506, 40, 614, 60, 0, 0)
    expect("rounded box top edge", 520, 20, 600, 23, 1.0, 1.0)
    expect("rounded box corner is round", 500, 20, 503, 23, 0, 0)
    expect("horizontal line", 305, 251, 495, 256, 1.0, 1.0)
    expect("above the horizontal line", 300, 230, 500, 245, 0, 0)
    expect("vertical line", 601, 205, 606, 395, 1.0, 1.0)
    expect("above the diagonal", 120, 205, 210, 250, 0, 0)
    expect("below the diagonal", 25, 300, 90, 395, 0, 0)
    hits = sum(1 for t in range(20, 181, 10) if black(grey, 20 + t - 4, 200 + t, 20 + t + 10, 201 + t) > 0)
    print("%-40s %6d of %6d rows hit %s" % ("diagonal line", hits, 17, "ok" if hits == 17 else "FAIL"))
    if hits != 17:
        failures.append("diagonal line")
    expect("text HELLO", 20, 480, 140, 545, 0.1, 0.7)
    expect("right of the text", 200, 470, 800, 560, 0, 0)
    # Rotated 90 degrees: baseline at x 740, reading upwards from y 450.
    expect("text ROT turned", 690, 375, 742, 450, 0.1, 0.7)
    expect("right of the turned text", 745, 300, 813, 470, 0, 0)
    expect("above the turned text", 650, 300, 760, 365, 0, 0)
    # Reverse text: white letters inside the black box under them.
    expect("reverse text box", 322, 297, 438, 335, 0.5, 0.97)
    expect("around the reverse text", 320, 340, 440, 380, 0, 0)
    expect("between the shapes", 150, 20, 290, 150, 0, 0)
    expect("empty bottom of the page", 0, 600, width, height, 0, 0)
    if failures:
        print("FAILED: " + ", ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
