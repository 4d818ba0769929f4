#!/usr/bin/env python3
"""Reads back the barcode sample labels that the print host wrote (print_module_test): each
label of the job becomes a file of its own, the independent ZPL renderer draws the ones of the
table below in one run, and a real decoder must give back the data that was encoded.
Skips (77) when node, the renderer or a decoder is not installed.

    barcode_render_check.py ARTIFACTS_DIR FIXTURES_DIR
"""
import os
import re
import subprocess
import sys

GS, RS, EOT = "\x1d", "\x1e", "\x04"
UPS_MESSAGE = ("[)>" + RS + "01" + GS + "96" + "152382802" + GS + "840" + GS + "001" + GS +
               "1Z00004951" + GS + "UPSN" + GS + "06X610" + GS + "159" + GS + "1234567" + GS +
               "1/1" + GS + GS + "Y" + GS + "634 ALPHA DR" + GS + "PITTSBURGH" + GS + "PA" +
               RS + EOT)

# Label number in zpl_print/samples/barcode_labels.json (from 1), what, command, decoder, data.
TABLE = [
    (1, "Code 39", "^B3", "zbarimg", "CODE39-42"),
    (4, "Code 128, invocation codes", "^BC", "zbarimg", "Ab>1234"),
    (29, "Code 128, automatic", "^BC", "zbarimg", "AUTO 128 mode"),
    (6, "Interleaved 2 of 5, check digit added", "^B2", "zbarimg", "12345670"),
    (10, "EAN-13, check digit added", "^BE", "zbarimg", "4006381333931"),
    (22, "QR Code, automatic", "^BQ", "zbarimg", "https://example.invalid/qr?id=18"),
    (30, "QR Code, manual", "^BQ", "zbarimg", "0123456789"),
    (20, "DataMatrix", "^BX", "dmtxread", "DataMatrix 200"),
    (19, "PDF417", "^B7", "ZXingReader", "PDF417 sample label"),
    # The carrier fields come back in the standard order: postal code, country, class.
    (21, "MaxiCode mode 2", "^BD", "ZXingReader", UPS_MESSAGE),
    (31, "Code 128 with ^XZ, ~JA and the field-hex character", "^BC", "zbarimg", "1^XZ~JA\\9"),
    (32, "QR Code with ^XZ, ~JA and the field-hex character", "^BQ", "zbarimg", "1^XZ~JA\\9"),
]


def decode(decoder, png):
    if decoder == "zbarimg":
        command = ["zbarimg", "-q", "--raw", png]
    elif decoder == "dmtxread":
        command = ["dmtxread", png]
    else:
        command = ["ZXingReader", "-bytes", png]
    result = subprocess.run(command, capture_output=True, timeout=60)
    text = result.stdout.decode("latin1")
    # zbarimg ends each symbol with a line end; the others write the bytes as they are.
    return text[:-1] if decoder == "zbarimg" and text.endswith("\n") else text


def main():
    artifacts = sys.argv[1]
    zpl_render.skip_unless_ready("zbarimg", "dmtxread", "ZXingReader")
    job_path = os.path.join(artifacts, "barcode_labels.zpl")
    if not os.path.isfile(job_path):
        print("no job at %s: print_module_test writes it" % job_path)
        return 1
    job = open(job_path, "rb").read().decode("latin1")
    # Each page is a setup format and a format with the fields: keep the second.
    labels = [f for f in re.findall(r"\^XA.*?\^XZ\r?\n", job, re.S) if "^FO" in f]
    out = os.path.join(artifacts, "barcode_labels")
    os.makedirs(out, exist_ok=True)
    files = []
    for number, what, command, _, _ in TABLE:
        if number > len(labels) or command not in labels[number - 1]:
            print("label %d (%s) has no %s command" % (number, what, command))
            return 1
        path = os.path.join(out, "label%02d.zpl" % number)
        open(path, "wb").write(labels[number - 1].encode("latin1"))
        files.append(path)
    why = zpl_render.render_many(out, files)
    if why:
        print("renderer failed:\n" + why)
        return 1
    failed = 0
    for number, what, command, decoder, expected in TABLE:
        png = os.path.join(out, "label%02d.png" % number)
        got = decode(decoder, png)
        ok = got == expected
        failed += not ok
        print("%-4s %-52s %-4s %-12s %s" % ("ok" if ok else "FAIL", what, command, decoder,
                                            repr(got) if not ok else ""))
        if not ok:
            print("     expected %r" % expected)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.path.insert(0, os.path.join(sys.argv[2], "zpl_render"))
    import zpl_render
    sys.exit(main())
