#!/usr/bin/env python3
"""Texts of a description printed as the characters they hold, on the default model, an
ESC/Label model and the kiosk model (and the default model at a firmware that takes UTF-8),
drawn by the renderer.

Each text goes through the print host, which hands it to the module in an encoding the
printer takes; a text the printer's character set cannot hold must be refused, naming the
member and the character. Each printed label's text is drawn by the renderer and compared,
by its inked shape, with the same characters drawn from UTF-8 (^CI28, every byte a ^FH
escape): a text whose bytes the printer reads in another character set draws other glyphs
or more of them. The renderer takes its input as text, not bytes: every byte above 0x7F of
a field's data is given to it as the ^FH escape the printer reads the same. The renderer's
fonts have no Greek or CJK glyphs: those draw as one box per character, so a right text
draws as many boxes as it has characters. Pictures stay in ARTIFACTS_DIR/texts/.

usage: text_render_check.py WINE64 PRINTHOST.exe ARTIFACTS_DIR FIXTURES_DIR
(exit 77: the renderer is missing)
"""
import json
import os
import re
import subprocess
import sys


TEXTS = ["Grüße", "日本", "Ωμέγα"]
# (model, settings, which texts it can print)
MODELS = [
    ("QZ Default ZPL", {}, {"Grüße"}),
    ("Epson CW-C4000", {}, set(TEXTS)),
    ("QZ Kiosk 203", {}, {"Grüße"}),
    ("QZ Default ZPL", {"Firmware Version": 15}, set(TEXTS)),
]


def escaped_for_renderer(label):
    """The label with every byte above 0x7F of a field's data as a ^FH escape."""
    def field(match):
        head, data = match.group(1), match.group(2)
        if all(b < 0x80 for b in data):
            return match.group(0)
        indicator = re.search(rb"\^FH(.)", head)
        if indicator:
            mark = indicator.group(1)
        else:
            mark = b"\\"
            data = data.replace(b"\\", b"\\5C")
            head = head + b"^FH\\"
        out = b"".join(b"%s%02X" % (mark, b) if b >= 0x80 else bytes([b]) for b in data)
        return head + b"^FD" + out
    return re.sub(rb"((?:(?!\^FS|\^FD).)*)\^FD((?:(?!\^FS).)*)", field, label, flags=re.S)


def label_format(job):
    """The format that prints the text (the job's others set the printer up)."""
    for match in re.finditer(rb"\^XA.*?\^XZ", job, re.S):
        if b"^FD" in match.group(0) and b"^PQ" in match.group(0):
            return match.group(0)
    return None



def shape(picture):
    """The inked dots, moved to their own corner."""
    width, height, rows = picture
    dots = [(x, y) for y in range(height) for x in range(width) if rows[y][x] < 128]
    if not dots:
        return frozenset()
    left, top = min(x for x, _ in dots), min(y for _, y in dots)
    return frozenset((x - left, y - top) for x, y in dots)


def main():
    wine, host, artifacts, fixtures = sys.argv[1:5]
    why = zpl_render.missing()
    if why:
        print("SKIP: " + why)
        return zpl_render.SKIP
    folder = zpl_render.fresh_folder(artifacts, "texts")
    failures = 0
    for t, text in enumerate(TEXTS):
        reference = os.path.join(folder, "text%d_asked.zpl" % t)
        with open(reference, "wb") as f:
            f.write(b"^XA^CI28^FT10,63^A0N,30,30^FH\\^FD" +
                    b"".join(b"\\%02X" % b for b in text.encode("utf-8")) + b"^FS^XZ")
        asked = shape(zpl_render.render_picture(reference, reference[:-4] + ".png",
                                                  zpl_render.LABEL_2X1))
        for m, (model, settings, prints) in enumerate(MODELS):
            what = model + (" at firmware %d" % settings["Firmware Version"] if settings else "")
            stem = os.path.join(folder, "text%d_model%d" % (t, m))
            description = {"model": model, "settings": settings,
                           "record": {"PaperWidth": 50800, "PaperLength": 25400},
                           "pages": [{"objects": [{"kind": "text", "x": 10, "y": 40,
                                                   "height": 30, "text": text}]}]}
            with open(stem + ".json", "w", encoding="utf-8") as f:
                json.dump(description, f, ensure_ascii=False)
            run = subprocess.run([wine, host, "--out", stem + ".zpl", stem + ".json"],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            said = run.stdout.decode("utf-8", errors="replace").strip()
            if run.returncode == 2 and not os.path.exists(stem + ".zpl") and \
                    "is not in code page" in said:
                print("%-30s %-6s refused: %s%s" % (what, text, said.split(": ", 2)[-1],
                                                   "" if text not in prints else " (FAIL)"))
                failures += 0 if text not in prints else 1
                continue
            if run.returncode != 0:
                print("%-30s %-6s FAIL: %s" % (what, text, said))
                failures += 1
                continue
            label = label_format(open(stem + ".zpl", "rb").read())
            charset = re.search(rb"\^CI\d+", label).group(0).decode() if label else "?"
            field = re.search(rb"(\^F8)?\^FD", label) if label else None
            form = charset + ("^F8" if field and field.group(1) else "")
            with open(stem + "_renderer.zpl", "wb") as f:
                f.write(escaped_for_renderer(label))
            drawn = shape(zpl_render.render_picture(stem + "_renderer.zpl", stem + ".png",
                                                    zpl_render.LABEL_2X1))
            same = drawn == asked and drawn
            print("%-30s %-6s %-9s %s%s" % (
                what, text, form, "draws as its characters" if same
                else "FAIL: draws otherwise (%s.png)" % stem,
                "" if text in prints else " (FAIL: printed, not refused)"))
            failures += 0 if same and text in prints else 1
    if failures:
        print("FAIL: %d wrong" % failures)
        return 1
    print("every text prints as its characters or is refused by character")
    return 0


if __name__ == "__main__":
    sys.path.insert(0, os.path.join(sys.argv[4], "zpl_render"))
    import zpl_render
    sys.exit(main())
