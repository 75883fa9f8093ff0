#!/usr/bin/env python3
"""Dimensions, a leader and multiline text saved by the host, read by others.

  ezdxf_annotations.py CADHOST WORKDIR

The host draws a line, a circle and an arc and dimensions them with every
dimension command at DIMSCALE 50, draws a leader with a note and an MTEXT,
and saves. ezdxf's recover must find nothing to mend; each DIMENSION's
get_measurement() must be what the picked points measure; its block must
hold its lines, closed filled arrowheads and its text at 2.5 x 50; LibreCAD
(when installed) must print the file to PDF. Exits 77 when ezdxf is missing.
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

SCALE = 50
SCRIPT = """DIMSCALE
50
LINE
0,0
10000,0

LINE
0,0
8000,6000

circle
20000,0
2500
arc
34000,0
32828.4271247,2828.42712475
30000,4000
DIMLINEAR
0,0
10000,0
5000,2000
DIMCONTINUE
15000,0


DIMLINEAR
0,0
10000,3000
13000,1000
DIMALIGNED
0,0
8000,6000
2000,6000
DIMRADIUS
22500,0
24000,3000
DIMDIAMETER
17500,0
16000,-3000
DIMANGULAR
5000,0
4000,3000
7000,2000
DIMANGULAR
34000,0
36000,5000
DIMANGULAR

0,-10000
10000,-10000
0,-5000
3000,-7000
LEADER
0,20000
3000,23000
6000,23000

First line
Second line

MTEXT
0,-20000
20000,-25000
General note:
All sizes in mm

"""

# (type, measurement): from the points above. The slanted line is 10000
# long at atan2(6000, 8000); the arc turns 90 degrees.
EXPECTED = [
    (0, 10000.0),  # horizontal, 0,0 to 10000,0
    (0, 5000.0),  # continued to 15000,0
    (0, 3000.0),  # vertical: the location lies beside the y span
    (1, 10000.0),  # aligned with 0,0-8000,6000
    (4, 2500.0),  # radius
    (3, 5000.0),  # diameter
    (2, math.degrees(math.atan2(6000, 8000))),  # between the two lines
    (5, 90.0),  # the arc
    (5, 90.0),  # vertex and two points
]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    cadhost, work = (os.path.abspath(a) for a in sys.argv[1:3])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    script = os.path.join(work, "annotate.scr")
    with open(script, "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    dxf = os.path.join(work, "annotate.dxf")
    run = subprocess.run([cadhost, "--save", dxf, script], cwd=work, capture_output=True,
                         text=True, timeout=120)
    if run.returncode != 0 or not os.path.exists(dxf):
        fail("cadhost failed: " + run.stdout[-2000:] + run.stderr[-2000:])

    doc, auditor = recover.readfile(dxf)
    if auditor.has_errors or auditor.has_fixes:
        fail("recover mended the file: %s %s" % (auditor.errors, auditor.fixes))
    msp = doc.modelspace()
    dims = list(msp.query("DIMENSION"))
    if len(dims) != len(EXPECTED):
        fail("%d dimensions, not %d" % (len(dims), len(EXPECTED)))
    for dim, (kind, value) in zip(dims, EXPECTED):
        if dim.dimtype != kind:
            fail("dimension of type %d where %d was made" % (dim.dimtype, kind))
        got = dim.get_measurement()
        if abs(got - value) > 1e-6 * max(1.0, value):
            fail("type %d measures %r, not %r" % (kind, got, value))
        if abs(dim.dxf.actual_measurement - value) > 1e-6 * max(1.0, value):
            fail("type %d keeps %r as its measurement" % (kind, dim.dxf.actual_measurement))
        block = dim.get_geometry_block()
        if block is None or not block.block.is_anonymous:
            fail("dimension without its anonymous block")
        kinds = [e.dxftype() for e in block]
        if "TEXT" not in kinds or "SOLID" not in kinds:
            fail("block %s holds %s" % (block.name, kinds))
        for e in block:
            if e.dxftype() == "TEXT" and abs(e.dxf.height - 2.5 * SCALE) > 1e-9:
                fail("text %g high in %s" % (e.dxf.height, block.name))
        if dim.dxf.dimstyle != "Standard":
            fail("dimension style " + dim.dxf.dimstyle)
        if abs(dim.override().get("dimscale", 1) - SCALE) > 1e-9:
            fail("DIMSCALE override is not %d" % SCALE)
    standard = doc.dimstyles.get("Standard")
    if abs(standard.dxf.dimtxt - 2.5) > 1e-9 or abs(standard.dxf.dimasz - 2.5) > 1e-9 or \
            standard.dxf.dimdec != 0:
        fail("the standard dimension style is not metric")

    leaders = list(msp.query("LEADER"))
    if len(leaders) != 1 or len(leaders[0].vertices) != 3 or leaders[0].dxf.has_arrowhead != 1:
        fail("leader: %s" % [(len(l.vertices), l.dxf.has_arrowhead) for l in leaders])
    texts = sorted(m.text for m in msp.query("MTEXT"))
    if texts != ["First line\\PSecond line", "General note:\\PAll sizes in mm"]:
        fail("MTEXT read as %r" % texts)

    librecad = shutil.which("librecad")
    if librecad:
        pdf = os.path.join(work, "annotate.pdf")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        lc = subprocess.run([librecad, "dxf2pdf", "-a", "-o", pdf, dxf], env=env,
                            capture_output=True, text=True, timeout=100, cwd=work)
        if not os.path.exists(pdf) or os.path.getsize(pdf) < 1000:
            fail("LibreCAD printed no PDF: " + lc.stdout + lc.stderr)
        print("LibreCAD printed %s (%d bytes)" % (pdf, os.path.getsize(pdf)))
    else:
        print("librecad is not installed: its print not checked")
    print("ok")


if __name__ == "__main__":
    main()
