#!/usr/bin/env python3
"""Jobs for one printer that rely on what the printer keeps between formats and jobs, run
through the print host, played on a model of the printer's memory and drawn by the renderer.

A printer keeps its font aliases (^CW), its clock offsets (^SO) and its stored formats (^DF)
until they are changed; a stored format is not run when it is stored, and a recalled one
(^XF) runs what it holds. The model below keeps exactly that, across the jobs of one
printer, and resolves every printed text to the font file and the clock date the printer
would print it in. Four stories, each for a printer of its own:

1. one job: a plain page, a stored format with two fonts, a plain page; a second job
   recalls the format;
2. a job sets an alias and stores a format; a later job sets the same alias to another font
   for its own text and recalls the format;
3. a job stores a clock field three days on; a later job prints one five days on and
   recalls the format;
4. a job stores FMTA; a second stores FMTB and fails (RFID data the module refuses); a third
   recalls FMTA, a fourth FMTB.

Every text must print in the font its description names and every date on its own offset;
the printer names that the failed job stored must be refused, the earlier ones recalled.
The renderer has neither the font files nor a clock: each label is drawn as the printer
resolves it (font files as distinct renderer fonts, clock fields as their dates) and
compared with the label drawn as the descriptions ask. Pictures and jobs stay in
ARTIFACTS_DIR/printer_memory/.

usage: printer_memory_render_check.py WINE64 PRINTHOST.exe ARTIFACTS_DIR FIXTURES_DIR
(exit 77: the renderer is missing)
"""
import datetime
import json
import os
import re
import subprocess
import sys


MODEL = "QZ Default ZPL"
# Distinct fonts of the renderer for the font files (its letters A, P and Q look alike: an
# alias the printer does not know draws as its letter, unlike any of these).
RENDERER_FONTS = {"E:F1.TTF": "0", "E:F2.TTF": "B", "E:F3.TTF": "D"}
TODAY = datetime.date.today()
DATE_FORMAT = "%d.%m.%Y"


def text(name, font, y, days=None):
    """A text object in a font file, with a clock part days on when days is given."""
    item = {"kind": "text", "x": 10, "y": y, "height": 30, "fontFile": font}
    if days is None:
        item["text"] = name
    else:
        item["parts"] = [{"text": name + " "},
                         {"clock": {"format": DATE_FORMAT, "days": days}}]
    return item


def expected(name, font, days=None):
    return (name, font, None if days is None else TODAY + datetime.timedelta(days=days))


def page(objects, kind=0):
    return {"type": kind, "objects": objects}


RFID_REFUSED = {"kind": "rfid", "data": "ABC", "tagFormat": "hex"}

# Each story: jobs of (stem, template, pages, expected exit, expected labels).
STORIES = [
    ("1 aliases set inside a stored format", [
        ("fonts_one_job", "FONTS",
         [page([text("T0", "E:F1.TTF", 40)]),
          page([text("T1", "E:F1.TTF", 40), text("T2", "E:F2.TTF", 90)], 2),
          page([text("T3", "E:F2.TTF", 40)])],
         0, [[expected("T0", "E:F1.TTF")], [expected("T3", "E:F2.TTF")]]),
        ("fonts_recall", "FONTS", [page([], 4)], 0,
         [[expected("T1", "E:F1.TTF"), expected("T2", "E:F2.TTF")]]),
    ]),
    ("2 aliases a stored format uses", [
        ("alias_store", "ALIAS",
         [page([text("T0", "E:F1.TTF", 40)]), page([text("T1", "E:F1.TTF", 40)], 2)],
         0, [[expected("T0", "E:F1.TTF")]]),
        ("alias_recall", "ALIAS", [page([text("T5", "E:F3.TTF", 40)]), page([], 4)], 0,
         [[expected("T5", "E:F3.TTF")], [expected("T1", "E:F1.TTF")]]),
    ]),
    ("3 clock offsets of a stored format", [
        ("clock_store", "CLOCK",
         [page([text("C0", "E:F1.TTF", 40, 3)]), page([text("C1", "E:F1.TTF", 40, 3)], 2)],
         0, [[expected("C0", "E:F1.TTF", 3)]]),
        ("clock_recall", "CLOCK", [page([text("C2", "E:F1.TTF", 40, 5)]), page([], 4)], 0,
         [[expected("C2", "E:F1.TTF", 5)], [expected("C1", "E:F1.TTF", 3)]]),
    ]),
    ("4 a failed job and the printer's stored names", [
        ("failed_store_a", "FMTA", [page([text("A", "E:F1.TTF", 40)], 2)], 0, []),
        ("failed_store_b", "FMTB",
         [page([text("B", "E:F1.TTF", 40)], 2), page([RFID_REFUSED])], 2, []),
        ("failed_recall_a", "FMTA", [page([], 4)], 0, [[expected("A", "E:F1.TTF")]]),
        ("failed_recall_b", "FMTB", [page([], 4)], 2, []),
    ]),
]


class Printer:
    """What one printer keeps between formats and jobs, and the labels it prints."""

    def __init__(self):
        self.aliases = {}   # letter -> font file
        self.offsets = {}   # clock character -> (months, days, years)
        self.formats = {}   # name -> stored body

    def take(self, job):
        labels = []
        for match in re.finditer(rb"\^XA(.*?)\^XZ", job, re.S):
            body = match.group(1)
            stored = re.match(rb"\s*\^DF([^\^]+)\^FS\r?\n?", body)
            if stored:
                self.formats[stored.group(1).decode("latin-1")] = body[stored.end():]
                continue
            fields = []
            self.run(body, fields)
            if b"^PQ" in body and fields:
                labels.append(fields)
        return labels

    def run(self, body, fields):
        """Runs a format's commands; each printed text field becomes a dict of what the
        printer resolves: its origin, font, text and clock date."""
        field = {}
        clock = None
        for command in re.split(rb"(?=\^)", body):
            command = command.rstrip(b"\r\n").decode("latin-1")
            if command.startswith("^CW"):
                letter, name = command[3], command[5:]
                self.aliases[letter] = name
            elif command.startswith("^SO"):
                values = [int(v) for v in command[5:].split(",")]
                self.offsets["$" if command[3] == "2" else "#"] = tuple(values[:3])
            elif command.startswith("^XF"):
                name = command[3:]
                self.run(self.formats.get(name, b""), fields)
            elif command.startswith(("^FT", "^FO")):
                field = {"origin": command}
            elif command.startswith("^A") and not command.startswith("^A@"):
                letter = command[2]
                field["font"] = self.aliases.get(letter, "no font " + letter)
                field["letter"] = letter
            elif command.startswith("^FC"):
                clock = command[3:].split(",")
            elif command.startswith("^FD"):
                data = command[3:]
                field["text"], field["date"] = self.clock_text(data, clock)
            elif command.startswith("^FS"):
                if field.get("text", "").strip():  # not the empty page's filler
                    fields.append(field)
                field, clock = {}, None

    def clock_text(self, data, clock):
        """The text with a clock date resolved: the date the printer prints for it."""
        if not clock:
            return data, None
        for character in clock:
            at = data.find(character + "d")
            if at < 0:
                continue
            months, days, years = self.offsets.get(character, (0, 0, 0)) \
                if character != clock[0] else (0, 0, 0)
            if months or years:
                return data[:at].strip(), "months or years: not modelled"
            return data[:at].strip(), TODAY + datetime.timedelta(days=days)
        return data, None


def print_host(wine, host, folder, printer, stem, template, pages):
    description = {"model": MODEL, "printer": printer, "templateName": template,
                   "record": {"PaperWidth": 50800, "PaperLength": 25400}, "pages": pages}
    path = os.path.join(folder, stem + ".json")
    with open(path, "w") as f:
        json.dump(description, f)
    out = os.path.join(folder, stem + ".zpl")
    run = subprocess.run([wine, host, "--out", out, path], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT)
    said = run.stdout.decode(errors="replace").strip().splitlines()
    return run.returncode, (said[-1] if said else ""), out if os.path.exists(out) else None


def resolved_zpl(fields, values):
    """A label of the fields at their origins, each in the renderer font of its font file
    and with its clock date written out; values gives (font, date) per field."""
    lines = ["^XA"]
    for field, (name, font, date) in zip(fields, values):
        letter = RENDERER_FONTS.get(font, field.get("letter", "A"))
        shown = name + ("" if date is None else " " + (
            date.strftime(DATE_FORMAT) if hasattr(date, "strftime") else str(date)))
        lines.append("%s^A%sN,30,30^FD%s^FS" % (field["origin"], letter, shown))
    lines.append("^XZ")
    return "\n".join(lines).encode("latin-1")



def show(value):
    name, font, date = value
    if date is None:
        return "%s in %s" % (name, font)
    when = date if isinstance(date, str) else "today%+d days" % (date - TODAY).days
    return "%s in %s dated %s" % (name, font, when)


def main():
    wine, host, artifacts, fixtures = sys.argv[1:5]
    why = zpl_render.missing()
    if why:
        print("SKIP: " + why)
        return zpl_render.SKIP
    folder = zpl_render.fresh_folder(artifacts, "printer_memory")
    failures = 0
    run_id = "%d-%d" % (os.getpid(), int(datetime.datetime.now().timestamp() * 1000))
    for story, jobs in STORIES:
        print("== story %s" % story)
        printer_name = "MemoryPrinter-%s-%s" % (story.split()[0], run_id)
        printer = Printer()
        for stem, template, pages, exit_code, wanted in jobs:
            code, said, out = print_host(wine, host, folder, printer_name, stem, template, pages)
            labels = printer.take(open(out, "rb").read()) if out else []
            print("%s: exit %d%s; %s" % (stem, code, "" if out else ", no job",
                                         said if code else "printed %d label(s)" % len(labels)))
            if code != exit_code:
                print("  WRONG: expected exit %d" % exit_code)
                failures += 1
            if len(labels) != len(wanted):
                print("  WRONG: %d label(s) printed, %d expected" % (len(labels), len(wanted)))
                failures += 1
            for n, (fields, values) in enumerate(zip(labels, wanted), 1):
                got = [(f["text"], f.get("font", "?"), f["date"]) for f in fields]
                for have, want in zip(got, values):
                    mark = "right" if have == want else "WRONG, asked: " + show(want)
                    print("  label %d: %s (%s)" % (n, show(have), mark))
                if len(got) != len(values):
                    print("  WRONG: %d texts printed, %d asked" % (len(got), len(values)))
                    failures += 1
                    continue
                base = os.path.join(folder, "%s_%d" % (stem, n))
                for suffix, value in (("printed", got), ("asked", values)):
                    with open("%s_%s.zpl" % (base, suffix), "wb") as f:
                        f.write(resolved_zpl(fields, value))
                printed = zpl_render.render_picture(base + "_printed.zpl", base + "_printed.png",
                                                    zpl_render.LABEL_2X1)[2]
                asked = zpl_render.render_picture(base + "_asked.zpl", base + "_asked.png",
                                                  zpl_render.LABEL_2X1)[2]
                if not any(p < 128 for row in printed for p in row):
                    print("  WRONG: label %d draws nothing" % n)
                    failures += 1
                elif printed != asked or got != values:
                    print("  WRONG: label %d does not draw as asked (%s)" % (
                        n, os.path.basename(base) + "_printed.png"))
                    failures += 1
                else:
                    print("  label %d draws as asked" % n)
        print("  the printer holds: %s" % (", ".join(sorted(printer.formats)) or "nothing"))
    if failures:
        print("FAIL: %d wrong" % failures)
        return 1
    print("every text in its font and on its date, the stored names kept")
    return 0


if __name__ == "__main__":
    sys.path.insert(0, os.path.join(sys.argv[4], "zpl_render"))
    import zpl_render
    sys.exit(main())
