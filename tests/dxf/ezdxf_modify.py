#!/usr/bin/env python3
"""Arcs of polylines, fillets and mirrored texts saved by the host, read by ezdxf.

  ezdxf_modify.py CADHOST WORKDIR

The host draws polylines with PLINE's arc options, fillets a line and an
arc, mirrors texts with MIRRTEXT 1 and 0, and saves. ezdxf's recover must
find nothing to mend; each polyline's bulges and end points must be what
the options mean, each mirrored text's generation flags (group 71: 2
backward, 4 upside down) what the mirror line makes of it. Then a file
ezdxf writes with flagged texts is opened by the host and saved again: the
flags must come back. Exits 77 when ezdxf is missing.
"""
import math
import os
import shutil
import subprocess
import sys

try:
    import ezdxf
    from ezdxf import recover
except ImportError:
    print("ezdxf is not installed: skipped")
    sys.exit(77)

SCRIPT = """PLINE
10,0
A
CE
0,0
A
90

PLINE
100,0
A
R
10
110,0

LINE
-10,-50
10,-50

ARC
5,-50
0,-45
-5,-50
FILLET
R
1
pick 8,-50
pick 3.5355339,-46.4644661
TEXT
200,0
5
0
across a vertical line
MIRRTEXT
1
MIRROR
L

180,-10
180,10
N
TEXT
200,30
5
0
across a horizontal line
MIRROR
L

150,20
250,20
N
MIRRTEXT
0
TEXT
200,60
5
0
kept reading
MIRROR
L

150,50
250,50
N
"""


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def near(a, b, tol=1e-6):
    return abs(a - b) <= tol


def run_host(cadhost, work, args):
    run = subprocess.run([cadhost] + args, cwd=work, capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        fail("cadhost failed: " + run.stdout[-2000:] + run.stderr[-2000:])


def read(path):
    doc, auditor = recover.readfile(path)
    if auditor.has_errors or auditor.has_fixes:
        fail("recover mended %s: %s %s" % (path, auditor.errors, auditor.fixes))
    return doc.modelspace()


def check_polylines(msp):
    plines = list(msp.query("LWPOLYLINE"))
    if len(plines) != 2:
        fail("%d polylines, not 2" % len(plines))
    # About the origin from (10,0) through 90 degrees: to (0,10).
    (x0, y0, _, _, b0), (x1, y1, _, _, _) = plines[0].get_points("xyseb")
    if not (near(x0, 10) and near(y0, 0) and near(x1, 0) and near(y1, 10)):
        fail("CEnter/Angle arc ends at (%g, %g)" % (x1, y1))
    if not near(b0, math.tan(math.radians(90) / 4)):
        fail("CEnter/Angle bulge %g" % b0)
    # A chord of the radius: 60 degrees anticlockwise.
    (_, _, _, _, b), _ = plines[1].get_points("xyseb")
    if not near(b, math.tan(math.radians(60) / 4)):
        fail("Radius arc bulge %g" % b)


def check_fillet(msp):
    # A line through the centre of a half circle of radius 5 about (0,-50),
    # picked outside it: the fillet's centre 1 above the line and 6 from the
    # circle's centre.
    arcs = list(msp.query("ARC"))
    fillets = [a for a in arcs if near(a.dxf.radius, 1)]
    if len(fillets) != 1:
        fail("%d fillet arcs" % len(fillets))
    c = fillets[0].dxf.center
    if not (near(c.x, math.sqrt(35)) and near(c.y, -49)):
        fail("fillet centre (%g, %g)" % (c.x, c.y))


def check_texts(msp):
    flags = sorted(t.dxf.get("text_generation_flag", 0) for t in msp.query("TEXT"))
    # Three texts (0), one mirrored across a vertical line (backward, 2),
    # one across a horizontal line (upside down, 4), one with MIRRTEXT 0 (0).
    if flags != [0, 0, 0, 0, 2, 4]:
        fail("generation flags %s" % flags)


def check_foreign(cadhost, work):
    theirs = os.path.join(work, "theirs.dxf")
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_text("back", dxfattribs={"insert": (0, 0), "height": 2.5, "text_generation_flag": 2})
    msp.add_text("down", dxfattribs={"insert": (0, 10), "height": 2.5, "text_generation_flag": 4})
    msp.add_text("both", dxfattribs={"insert": (0, 20), "height": 2.5, "text_generation_flag": 6})
    doc.saveas(theirs)
    again = os.path.join(work, "again.dxf")
    empty = os.path.join(work, "empty.scr")
    with open(empty, "w", encoding="utf-8") as f:
        f.write("")
    run_host(cadhost, work, ["--open", theirs, "--save", again, empty])
    got = {t.dxf.text: t.dxf.get("text_generation_flag", 0) for t in read(again).query("TEXT")}
    if got != {"back": 2, "down": 4, "both": 6}:
        fail("flags after open and save: %s" % got)


def main():
    cadhost, work = (os.path.abspath(a) for a in sys.argv[1:3])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    script = os.path.join(work, "modify.scr")
    with open(script, "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    dxf = os.path.join(work, "modify.dxf")
    run_host(cadhost, work, ["--save", dxf, script])
    msp = read(dxf)
    check_polylines(msp)
    check_fillet(msp)
    check_texts(msp)
    check_foreign(cadhost, work)
    print("ok")


if __name__ == "__main__":
    main()
