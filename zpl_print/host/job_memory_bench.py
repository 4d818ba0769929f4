#!/usr/bin/env python3
"""Peak memory and time of the print host against job size (a benchmark, not a test).

For 1, 1,000 and 5,000 labels of three kinds (every label recalling one stored 4x6 graphic,
a small graphic of its own on every label, an inline 4x6 graphic on every label) it runs
PrintHost.exe --out under wine64 and prints the bytes written, the peak resident memory of
the wine process (its maximum RSS as the kernel counts it) and the time taken; given a
second host (an older build), the same jobs through it, side by side.

  job_memory_bench.py WINE64 PRINTHOST.exe [BEFORE_PRINTHOST.exe] [--counts 1,1000,5000]

WINEPREFIX should name a prefix of its own with its wineserver running (wineserver -p).
"""

import argparse
import json
import os
import resource
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LABEL_4X6 = os.path.join(HERE, "..", "samples", "label_4x6.pbm")
SMALL = 96  # dots each way of the small graphics


def small_pbm(n):
    """A small P4 bitmap of its own for label n (a pattern of the label's number)."""
    row_bytes = SMALL // 8
    rows = []
    for y in range(SMALL):
        rows.append(bytes(((n * 31 + y * 7 + x) * 2654435761 >> 13) & 0xFF
                          for x in range(row_bytes)))
    return b"P4\n%d %d\n" % (SMALL, SMALL) + b"".join(rows)


def description(kind, count, folder):
    encoding = 5 if kind == "inline" else 0
    pages = []
    for n in range(count):
        if kind == "small":
            name = "small-%d.pbm" % n
            path = os.path.join(folder, name)
            if not os.path.exists(path):
                with open(path, "wb") as f:
                    f.write(small_pbm(n))
        else:
            name = "label_4x6.pbm"
        pages.append({"objects": [
            {"kind": "image", "x": 0, "y": 0, "file": name},
            {"kind": "text", "x": 40, "y": 40, "font": "0", "height": 30,
             "text": "Label %d" % n}]})
    return {"model": "QZ Default ZPL",
            "record": {"PaperWidth": 101600, "PaperLength": 152400,
                       "GraphicsEncoding": encoding},
            "pages": pages}


def run(wine, host, desc, out):
    if os.path.exists(out):
        os.remove(out)
    start = time.monotonic()
    proc = subprocess.run(["/usr/bin/time", "-f", "%M", wine, host, "--out",
                           "Z:" + out.replace("/", "\\"), "Z:" + desc.replace("/", "\\")],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    took = time.monotonic() - start
    lines = proc.stderr.strip().splitlines()
    peak_kb = int(lines[-1]) if lines and lines[-1].isdigit() else -1
    written = os.path.getsize(out) if proc.returncode == 0 and os.path.exists(out) else -1
    return proc.returncode, written, peak_kb * 1024, took, proc.stdout + proc.stderr


def main():
    p = argparse.ArgumentParser()
    p.add_argument("wine")
    p.add_argument("host")
    p.add_argument("before", nargs="?")
    p.add_argument("--counts", default="1,1000,5000")
    a = p.parse_args()
    counts = [int(c) for c in a.counts.split(",")]
    hosts = [("after", a.host)] + ([("before", a.before)] if a.before else [])
    with tempfile.TemporaryDirectory(prefix="job-memory-") as folder:
        with open(LABEL_4X6, "rb") as f, open(os.path.join(folder, "label_4x6.pbm"), "wb") as g:
            g.write(f.read())
        print("%-8s %-7s %6s %14s %12s %9s %8s" %
              ("kind", "build", "labels", "bytes written", "peak MB", "peak/out", "seconds"))
        for kind in ("recall", "small", "inline"):
            for count in counts:
                desc = os.path.join(folder, "%s-%d.json" % (kind, count))
                with open(desc, "w") as f:
                    json.dump(description(kind, count, folder), f)
                for label, host in hosts:
                    out = os.path.join(folder, "%s-%d-%s.zpl" % (kind, count, label))
                    code, written, peak, took, text = run(a.wine, host, desc, out)
                    if code != 0:
                        print("%-8s %-7s %6d failed (exit %d): %s" %
                              (kind, label, count, code, text.strip()[:200]))
                        continue
                    print("%-8s %-7s %6d %14d %12.1f %9.2f %8.1f" %
                          (kind, label, count, written, peak / 1e6,
                           peak / written if written > 0 else 0, took))
                    sys.stdout.flush()
                    os.remove(out)


if __name__ == "__main__":
    main()
