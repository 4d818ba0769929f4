#!/usr/bin/env python3
"""Draws with the independent renderer what print_module_test printed of reversed labels and of
barcodes around stored formats:

1. reversed_on.zpl (the record's option 4) must come out as the inverse of reversed_off.zpl,
   the same page without it, dot for dot (a few dots of slack at edges).
2. stored_widths_*.zpl store a format and print a page with the same Code 128 barcode, in
   both orders. Each format is drawn on its own, as a printer that holds no earlier ^BY would
   print it (a stored body drawn as its recall prints it); every barcode must come out the
   same width, and read back as its data when zbarimg is there.
The pictures stay in ARTIFACTS_DIR/stored_formats/.

usage: stored_format_render_check.py ARTIFACTS_DIR FIXTURES_DIR  (exit 77: renderer missing)
"""
import os
import re
import shutil
import subprocess
import sys

SLACK = 0.002  # share of dots allowed to differ at glyph edges
BARCODE_DATA = "12345678"


def render(zpl, png, width_mm, height_mm):
    """The job's dots at 8 dots per mm."""
    zpl_render.render(zpl, png, (width_mm, height_mm, 8))
    return zpl_render.dots(png)


def check_reversed(artifacts, folder):
    off = render(os.path.join(artifacts, "reversed_off.zpl"),
                 os.path.join(folder, "reversed_off.png"), 50.8, 25.4)
    on = render(os.path.join(artifacts, "reversed_on.zpl"),
                os.path.join(folder, "reversed_on.png"), 50.8, 25.4)
    width, height = min(off[0], on[0], 406), min(off[1], on[1], 203)
    same = sum(1 for y in range(height) for x in range(width) if off[2][y][x] == on[2][y][x])
    black_off = sum(1 for y in range(height) for x in range(width) if off[2][y][x])
    if black_off == 0 or black_off == width * height:
        return "the page without the option is blank or black"
    if same > SLACK * width * height:
        return "the reversed page is not the inverse: %d of %d dots alike" % (
            same, width * height)
    print("reversed page: the inverse of the plain page (%d of %d dots alike)" % (
        same, width * height))
    return None


def formats_with_barcodes(job):
    """Each ^XA..^XZ holding a barcode, a stored body as its recall prints it."""
    out = []
    for match in re.finditer(rb"\^XA.*?\^XZ", job, re.S):
        text = match.group(0)
        if b"^BC" not in text:
            continue
        stored = b"^DF" in text
        out.append((stored, re.sub(rb"\^DF[^\^]*\^FS\r?\n?", b"", text)))
    return out


def barcode_span(picture):
    """Left and right inked column of the barcode's rows (the label's top 150 dots)."""
    width, height, rows = picture
    columns = [x for y in range(30, min(150, height)) for x in range(width) if rows[y][x]]
    return (min(columns), max(columns)) if columns else None


def check_widths(artifacts, folder):
    spans = []
    zbar = shutil.which("zbarimg")
    for stem in ("stored_widths_store_first", "stored_widths_print_first"):
        job = open(os.path.join(artifacts, stem + ".zpl"), "rb").read()
        formats = formats_with_barcodes(job)
        if len(formats) != 2:
            return "%s: %d formats with a barcode, not 2" % (stem, len(formats))
        for i, (stored, text) in enumerate(formats):
            name = "%s_%d_%s" % (stem, i, "stored" if stored else "printed")
            zpl = os.path.join(folder, name + ".zpl")
            with open(zpl, "wb") as f:
                f.write(text)
            png = os.path.join(folder, name + ".png")
            span = barcode_span(render(zpl, png, 101.6, 50.8))
            if not span:
                return name + ": no barcode drawn"
            spans.append((name, span))
            if zbar:
                read = subprocess.run([zbar, "-q", "--raw", png], stdout=subprocess.PIPE)
                if BARCODE_DATA not in read.stdout.decode(errors="replace"):
                    return name + ": zbarimg did not read " + BARCODE_DATA
    widths = {span[1] - span[0] for _, span in spans}
    for name, span in spans:
        print("%s: barcode from x=%d to x=%d (%d dots)" % (name, span[0], span[1],
                                                          span[1] - span[0] + 1))
    if len(widths) != 1:
        return "the barcodes differ in width"
    return None


def main():
    artifacts = sys.argv[1]
    zpl_render.skip_unless_ready()
    folder = os.path.join(artifacts, "stored_formats")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    failed = False
    for check in (check_reversed, check_widths):
        why = check(artifacts, folder)
        if why:
            print("FAIL: " + why)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.path.insert(0, os.path.join(sys.argv[2], "zpl_render"))
    import zpl_render
    sys.exit(main())
