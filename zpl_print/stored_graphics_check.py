#!/usr/bin/env python3
"""Graphics and stored formats on a printer with a memory, and drawn by the renderer.

1. One job stores a format and a graphic (a prompted template "LABEL"), a second
   connection recalls the format, a third prints the same page inline; all are sent by the
   print host to the fake printer with a memory on loopback. The memory must list exactly
   what the policy kept, and the expanded recall must render as the inline page does.
2. The sample label bitmap downloaded in hexadecimal, compressed hexadecimal and :Z64: and
   recalled with ^XG, drawn by the independent renderer, equals the source bitmap pixel for
   pixel (the renderer reads no :B64:, and reads "!" as a digit: no row of the label ends in
   black).
Exit 77 when node or the renderer is missing.
  stored_graphics_check.py WINE64 PRINTHOST.exe ARTIFACTS_DIR FIXTURES_DIR SAMPLES_DIR
"""

import json
import os
import shutil
import socket
import subprocess
import sys
import time

WIDTH, HEIGHT = 812, 1218   # 4 x 6 in at 203 dpi
TEMPLATE = "LABEL"
EXPECTED_MEMORY = ["E:LABEL.ZPL", "R:KTGFX000.GRF"]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def description(folder, name, pages, encoding, prompted):
    text = {"model": "QZ Default ZPL",
            "record": {"PaperWidth": 101600, "PaperLength": 152400,
                       "GraphicsEncoding": encoding},
            "pages": pages}
    if prompted:
        text["templateName"] = TEMPLATE
        text["promptedTemplate"] = True
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        json.dump(text, f)
    return path


def print_host(wine, host, args):
    run = subprocess.run([wine, host] + args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if run.returncode != 0:
        fail("PrintHost %s: %s" % (" ".join(args), run.stdout.decode(errors="replace")))


def render(zpl, png):
    zpl_render.render(zpl, png, (101.6, 152.4, 8))


def differing_pixels(png, pbm):
    """Dots that differ between the renderer's picture (cut to the label) and a PBM of the
    label's size; every dot of it when the picture is smaller."""
    _, _, picture = zpl_render.dots(png)
    _, _, source = zpl_render.dots(pbm)
    cut = [row[:WIDTH] for row in picture[:HEIGHT]]
    if len(cut) != HEIGHT or any(len(row) != WIDTH for row in cut):
        return WIDTH * HEIGHT
    return sum(1 for got, want in zip(cut, source) for a, b in zip(got, want) if a != b)


def main():
    wine, host, artifacts, fixtures, samples = sys.argv[1:6]
    folder = os.path.join(artifacts, "stored_graphics")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(os.path.join(samples, "label_4x6.pbm"), os.path.join(folder, "label.pbm"))
    objects = [{"kind": "image", "x": 0, "y": 0, "file": "label.pbm"},
               {"kind": "text", "x": 300, "y": 1195, "height": 20, "text": "stored"}]

    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    ready = os.path.join(folder, "printer.ready")
    printer = subprocess.Popen([sys.executable, os.path.join(fixtures, "fake_printer.py"),
                                "--address", "127.0.0.1", "--tcp-port", str(port),
                                "--memory", folder, "--ready", ready])
    try:
        for _ in range(100):
            if os.path.exists(ready):
                break
            time.sleep(0.1)
        else:
            fail("the fake printer did not start")
        jobs = [description(folder, "store.json", [{"type": 2, "objects": objects}], 2, True),
                description(folder, "recall.json", [{"type": 4}], 2, True),
                description(folder, "inline.json", [{"type": 0, "objects": objects}], 2, False)]
        for n, job in enumerate(jobs, 1):
            print_host(wine, host, ["--send", "127.0.0.1:%d" % port, job])
            label = os.path.join(folder, "label-%d.zpl" % n)
            for _ in range(100):
                if os.path.exists(label):
                    break
                time.sleep(0.1)
            else:
                fail("the printer did not finish connection %d" % n)
            with open(os.path.join(folder, "memory.txt")) as f:
                memory = f.read().split()
            if memory != EXPECTED_MEMORY:
                fail("after connection %d the memory holds %s, not %s" % (n, memory,
                                                                          EXPECTED_MEMORY))
    finally:
        printer.terminate()
        printer.wait()
    recall = open(os.path.join(folder, "label-2.zpl"), "rb").read()
    if b"^GFA" not in recall or b"^XF" in recall:
        fail("the recall was not expanded: %r" % recall[:200])

    zpl_render.skip_unless_ready()
    pictures = []
    for n in (2, 3):
        png = os.path.join(folder, "label-%d.png" % n)
        render(os.path.join(folder, "label-%d.zpl" % n), png)
        pictures.append(zpl_render.read_png(png))
    if pictures[0] != pictures[1]:
        differ = sum(1 for got, want in zip(pictures[0][2], pictures[1][2])
                     for a, b in zip(got, want) if a != b)
        fail("the expanded recall does not render as the inline page: %d of %dx%d pixels differ"
             % (differ, pictures[1][0], pictures[1][1]))

    source = os.path.join(folder, "label.pbm")
    for encoding, name in ((1, "hex"), (2, "compressed hex"), (4, ":Z64:")):
        job = description(folder, "encoding-%d.json" % encoding,
                          [{"type": 0, "objects": objects[:1]}], encoding, False)
        zpl = os.path.join(folder, "encoding-%d.zpl" % encoding)
        print_host(wine, host, ["--out", zpl, job])
        if b"^XG" not in open(zpl, "rb").read():
            fail(name + ": no ^XG recall in the job")
        png = zpl + ".png"
        render(zpl, png)
        wrong = differing_pixels(png, source)
        if wrong:
            fail("%s: %d dots differ from the source bitmap" % (name, wrong))
        print("%s: the rendered label equals the source bitmap" % name)
    print("stored formats and graphics: memory %s, recall renders as inline" % EXPECTED_MEMORY)


if __name__ == "__main__":
    sys.path.insert(0, os.path.join(sys.argv[4], "zpl_render"))
    import zpl_render
    main()
