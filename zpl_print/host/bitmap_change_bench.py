#!/usr/bin/env python3
"""A bitmap file changed while a long job is drawn (a benchmark-style run, not a test).

A job of 1,200 pages alternating a.pbm and b.pbm is made with PrintHost.exe --out under
wine64: once with the files left alone (exit code, bytes written, peak memory, time), then
once for each way of changing a.pbm a third of the way in (the temporary output file has
grown to a third of the whole job's size): renamed over by another version of the same size,
renamed over by one of another size, written anew in place, and only its time touched. It
prints the exit code, the host's message, and whether any output was left. Given a second
host (an older build), the unchanged job through it too, for its peak memory.

  bitmap_change_bench.py WINE64 PRINTHOST.exe [BEFORE_PRINTHOST.exe] [--pages 1200]

WINEPREFIX should name a prefix of its own with its wineserver running (wineserver -p).
"""

import argparse
import glob
import json
import os
import subprocess
import tempfile
import time

SIZE = 400  # dots each way


def pbm(seed, size=SIZE):
    row = size // 8
    data = bytes(((seed * 131 + i * 7) * 2654435761 >> 11) & 0xFF for i in range(row * size))
    return b"P4\n%d %d\n" % (size, size) + data


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def windows(path):
    return "Z:" + path.replace("/", "\\")


def start(wine, host, desc, out):
    for stale in [out] + glob.glob(out + ".part-*"):
        if os.path.exists(stale):
            os.remove(stale)
    return subprocess.Popen(["/usr/bin/time", "-f", "%M", wine, host, "--out", windows(out),
                             windows(desc)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, env=dict(os.environ, PRINTHOST_REPORT_MEMORY="1"))


def finish(proc, began):
    stdout, stderr = proc.communicate()
    took = time.monotonic() - began
    lines = stderr.strip().splitlines()
    peak_kb = int(lines[-1]) if lines and lines[-1].isdigit() else -1
    text = " ".join(l for l in (stdout + stderr).splitlines()
                    if l.startswith("PrintHost:") and "peak" not in l)
    return proc.returncode, text, peak_kb, took


def main():
    p = argparse.ArgumentParser()
    p.add_argument("wine")
    p.add_argument("host")
    p.add_argument("before", nargs="?")
    p.add_argument("--pages", type=int, default=1200)
    a = p.parse_args()
    with tempfile.TemporaryDirectory(prefix="bitmap-change-") as folder:
        a_pbm, b_pbm = os.path.join(folder, "a.pbm"), os.path.join(folder, "b.pbm")
        desc = os.path.join(folder, "job.json")
        out = os.path.join(folder, "job.zpl")
        pages = [{"objects": [{"kind": "image", "x": 0, "y": 0,
                               "file": "a.pbm" if n % 2 == 0 else "b.pbm"},
                              {"kind": "text", "x": 40, "y": 500, "font": "0", "height": 30,
                               "text": "Page %d" % n}]} for n in range(a.pages)]
        with open(desc, "w") as f:
            json.dump({"model": "QZ Default ZPL",
                       "record": {"PaperWidth": 101600, "PaperLength": 152400},
                       "pages": pages}, f)

        def reset():
            write(a_pbm, pbm(1))
            write(b_pbm, pbm(2))

        print("%-34s %-7s %5s %12s %8s %8s  %s" %
              ("a.pbm during the job", "build", "exit", "bytes out", "peak MB", "seconds",
               "message"))
        whole = 0
        for label, host in [("after", a.host)] + ([("before", a.before)] if a.before else []):
            reset()
            began = time.monotonic()
            code, text, peak_kb, took = finish(start(a.wine, host, desc, out), began)
            written = os.path.getsize(out) if os.path.exists(out) else -1
            whole = whole or written
            print("%-34s %-7s %5d %12d %8.1f %8.1f  %s" %
                  ("left alone", label, code, written, peak_kb / 1024, took, text))

        def rename_over(data):
            write(a_pbm + ".new", data)
            os.replace(a_pbm + ".new", a_pbm)

        def rewrite():
            with open(a_pbm, "r+b") as f:
                f.write(pbm(3))

        def touch():
            later = time.time() + 10
            os.utime(a_pbm, (later, later))

        changes = [
            ("renamed over, same size", lambda: rename_over(pbm(3))),
            ("renamed over, another size", lambda: rename_over(pbm(3, SIZE + 80))),
            ("written anew in place", rewrite),
            ("its time touched", touch),
        ]
        for what, change in changes:
            reset()
            began = time.monotonic()
            proc = start(a.wine, a.host, desc, out)
            changed = False
            while proc.poll() is None and not changed:
                parts = glob.glob(out + ".part-*")
                try:
                    grown = parts and os.path.getsize(parts[0]) >= whole // 3
                except OSError:
                    grown = False
                if grown:
                    change()
                    changed = True
                else:
                    time.sleep(0.005)
            code, text, peak_kb, took = finish(proc, began)
            left = [os.path.basename(f) for f in [out] + glob.glob(out + ".part-*")
                    if os.path.exists(f)]
            print("%-34s %-7s %5d %12s %8.1f %8.1f  %s%s" %
                  (what, "after", code, "none" if not left else ",".join(left), peak_kb / 1024,
                   took, text, "" if changed else " (the job ended before the change)"))


if __name__ == "__main__":
    main()
