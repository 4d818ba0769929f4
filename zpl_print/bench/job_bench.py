#!/usr/bin/env python3
"""Job benchmark: what each further label of a long job costs through the print host.

Prints, for jobs of N labels (each label its own data), the seconds of the whole print host
command (PrintHost --out FILE, wine's start included) and the milliseconds of each further
label, (t(N) - t(1)) / (N - 1), with the fewest seconds over the repeats. Two jobs: text, two
boxes, a Code 128 and a QR code on a 4x2 label; and a 4x6 graphic (the sample bitmap with
the label's number drawn into it, so that no label recalls another's graphic) in the given
encodings. Several builds are run alternating, one command after the other, so that the
machine's load falls on all of them alike. Not a test: it prints figures.

    job_bench.py [--labels 1,100,1000,5000] [--repeats 3] [--encodings 4]
                 [--bitmap label_4x6.pbm] [--work DIR] NAME=BIN_DIR...

WINE64 and WINEPREFIX come from the environment (job_bench.sh beside it sets them up).
"""
import argparse
import json
import os
import subprocess
import sys
import time

ENCODING_NAMES = {1: "hex", 2: "compressed hex", 3: ":B64:", 4: ":Z64:", 5: "^GFB inline"}


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def text_page(i):
    return {"objects": [
        {"kind": "box", "x": 10, "y": 10, "width": 792, "height": 386, "thickness": 4},
        {"kind": "box", "x": 30, "y": 140, "width": 300, "height": 120, "thickness": 2},
        {"kind": "text", "x": 40, "y": 45, "font": "0", "height": 40, "text": "Item %05d" % i},
        {"kind": "barcode", "x": 40, "y": 280, "symbology": "code128", "data": "SN%08d" % i},
        {"kind": "barcode", "x": 500, "y": 150, "symbology": "qrcode",
         "data": "https://example.invalid/item/%d" % i}]}


def read_pbm(path):
    data = open(path, "rb").read()
    fields, at = [], 2
    while len(fields) < 2:  # width and height after "P4"
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while data[at:at + 1].isdigit():
            at += 1
        fields.append(int(data[start:at]))
    return data[:at + 1], bytearray(data[at + 1:]), fields[0]


def write_bitmaps(bitmap, folder, count):
    """count copies of the bitmap, copy i with i written as 32 bits of 8x8 blocks at the top."""
    header, bits, width = read_pbm(bitmap)
    per_row = (width + 7) // 8
    names = []
    for i in range(count):
        mine = bytearray(bits)
        for bit in range(32):
            value = 0xFF if (i >> bit) & 1 else 0x00
            for row in range(8, 16):
                mine[row * per_row + 2 + bit] = value
        name = "label_%05d.pbm" % i
        with open(os.path.join(folder, name), "wb") as out:
            out.write(header + mine)
        names.append(name)
    return names


def write_jobs(work, labels, encodings, bitmap):
    jobs = []  # (kind, n, description path)
    most = max(labels)
    for n in labels:
        path = os.path.join(work, "text_%d.json" % n)
        with open(path, "w") as out:
            json.dump({"model": "QZ Default ZPL",
                       "record": {"PaperWidth": 101600, "PaperLength": 50800},
                       "pages": [text_page(i) for i in range(n)]}, out)
        jobs.append(("text, boxes, Code 128, QR", n, path))
    if encodings:
        names = write_bitmaps(bitmap, work, most)
        for encoding in encodings:
            for n in labels:
                path = os.path.join(work, "graphic_%d_%d.json" % (encoding, n))
                pages = [{"objects": [{"kind": "image", "x": 0, "y": 0, "file": names[i]}]}
                         for i in range(n)]
                with open(path, "w") as out:
                    json.dump({"model": "QZ Default ZPL",
                               "record": {"PaperWidth": 101600, "PaperLength": 152400,
                                          "GraphicsEncoding": encoding},
                               "pages": pages}, out)
                jobs.append(("4x6 graphic, " + ENCODING_NAMES[encoding], n, path))
    return jobs


def run_host(wine, bin_dir, description, out):
    start = time.monotonic()
    done = subprocess.run([wine, os.path.join(bin_dir, "PrintHost.exe"), "--out", winpath(out),
                           winpath(description)], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.exit("PrintHost of %s failed (%d): %s" % (bin_dir, done.returncode,
                                                      done.stderr.decode(errors="replace")))
    return seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--labels", default="1,100,1000,5000")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--encodings", default="4")
    parser.add_argument("--bitmap", default=os.path.join(os.path.dirname(__file__), "..",
                                                         "samples", "label_4x6.pbm"))
    parser.add_argument("--work", default="/tmp/job_bench")
    parser.add_argument("builds", nargs="+", help="NAME=BIN_DIR")
    args = parser.parse_args()
    wine = os.environ.get("WINE64", "/usr/lib/wine/wine64")
    labels = sorted({int(n) for n in args.labels.split(",")} | {1})
    encodings = [int(e) for e in args.encodings.split(",") if e]
    builds = [b.split("=", 1) for b in args.builds]
    os.makedirs(args.work, exist_ok=True)
    jobs = write_jobs(args.work, labels, encodings, args.bitmap)

    best = {}  # (build, job, n) -> fewest seconds
    sizes = {}
    for _ in range(args.repeats):
        for kind, n, path in jobs:
            for name, bin_dir in builds:
                out = os.path.join(args.work, "%s_%s.zpl" % (name, os.path.basename(path)))
                seconds = run_host(wine, bin_dir, path, out)
                key = (name, kind, n)
                best[key] = min(best.get(key, seconds), seconds)
                sizes[key] = os.path.getsize(out)

    print("ms for each further label = (t(N) - t(1)) / (N - 1); t: the fewest seconds of the "
          "whole PrintHost command over %d runs, builds alternating" % args.repeats)
    kinds = []
    for kind, _, _ in jobs:
        if kind not in kinds:
            kinds.append(kind)
    for kind in kinds:
        print("\n%s" % kind)
        print("  %-12s %6s %10s %12s %18s" % ("build", "N", "t (s)", "job bytes",
                                              "ms further label"))
        for n in labels:
            for name, _ in builds:
                t = best[(name, kind, n)]
                further = ("%18.3f" % (1000.0 * (t - best[(name, kind, 1)]) / (n - 1))
                           if n > 1 else "%18s" % "-")
                print("  %-12s %6d %10.3f %12d %s" % (name, n, t, sizes[(name, kind, n)],
                                                      further))
        if len(builds) > 1:
            n = labels[-1]
            first = builds[0][0]
            base = 1000.0 * (best[(first, kind, n)] - best[(first, kind, 1)]) / (n - 1)
            for name, _ in builds[1:]:
                mine = 1000.0 * (best[(name, kind, n)] - best[(name, kind, 1)]) / (n - 1)
                print("  at N = %d a further label on %s costs %.2f times that on %s" %
                      (n, name, mine / base if base else float("nan"), first))


if __name__ == "__main__":
    main()
