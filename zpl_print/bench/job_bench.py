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
    """Wall seconds and CPU seconds (user + system of the host's process) of one command."""
    start = time.monotonic()
    child = subprocess.Popen([wine, os.path.join(bin_dir, "PrintHost.exe"), "--out", winpath(out),
                              winpath(description)], stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    errors = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    seconds = time.monotonic() - start
    if child.returncode != 0:
        sys.exit("PrintHost of %s failed (%d): %s" % (bin_dir, child.returncode,
                                                      errors.decode(errors="replace")))
    return seconds, usage.ru_utime + usage.ru_stime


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

    best = {}  # (build, job, n) -> fewest wall seconds, fewest CPU seconds
    sizes = {}
    for _ in range(args.repeats):
        for kind, n, path in jobs:
            for name, bin_dir in builds:
                out = os.path.join(args.work, "%s_%s.zpl" % (name, os.path.basename(path)))
                wall, cpu = run_host(wine, bin_dir, path, out)
                key = (name, kind, n)
                was = best.get(key, (wall, cpu))
                best[key] = (min(was[0], wall), min(was[1], cpu))
                sizes[key] = os.path.getsize(out)

    print("ms for each further label = (t(N) - t(1)) / (N - 1), t the fewest seconds over %d "
          "runs of the whole PrintHost command (wall: as the user waits; CPU: user and system "
          "time of the host's process), builds alternating" % args.repeats)

    def further(name, kind, n, which):
        return 1000.0 * (best[(name, kind, n)][which] - best[(name, kind, 1)][which]) / (n - 1)

    kinds = []
    for kind, _, _ in jobs:
        if kind not in kinds:
            kinds.append(kind)
    for kind in kinds:
        print("\n%s" % kind)
        print("  %-8s %6s %9s %9s %11s %13s %13s" % ("build", "N", "wall (s)", "CPU (s)",
                                                   "job bytes", "ms/label wall",
                                                   "ms/label CPU"))
        for n in labels:
            for name, _ in builds:
                wall, cpu = best[(name, kind, n)]
                per = ("%13.3f %13.3f" % (further(name, kind, n, 0), further(name, kind, n, 1))
                       if n > 1 else "%13s %13s" % ("-", "-"))
                print("  %-8s %6d %9.3f %9.3f %11d %s" % (name, n, wall, cpu,
                                                        sizes[(name, kind, n)], per))
        if len(builds) > 1:
            n = labels[-1]
            first = builds[0][0]
            for name, _ in builds[1:]:
                print("  at N = %d a further label costs on %s %.2f times (wall) and %.2f times "
                      "(CPU) what it costs on %s" %
                      (n, name, further(name, kind, n, 0) / further(first, kind, n, 0),
                       further(name, kind, n, 1) / further(first, kind, n, 1), first))


if __name__ == "__main__":
    main()
