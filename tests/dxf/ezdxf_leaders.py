#!/usr/bin/env python3
"""Leaders, their notes and MTEXT line spacing saved by the host, read by ezdxf.

  ezdxf_leaders.py CADHOST WORKDIR

The host draws a spline leader with a note and copies both, a leader whose
note it then erases, a leader with a block at its end, a general note at
exact double line spacing, and changes the Standard text style; it saves.
ezdxf's recover and audit must find nothing; every LEADER that names a note
(340) must name an entity of the file of the kind its 73 says, whose
reactors name the leader back; the leader whose note was erased names none;
the spline leaders have path type 1 and ezdxf draws them as a SPLINE;
LibreCAD (when installed) must print the file to PDF. Exits 77 when ezdxf
is missing.
"""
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

SCRIPT = """DIMSCALE
50
INSERT
tag.dxf
-50000,0



ERASE
L

LEADER
0,0
3000,3000
F
S
6000,2000
9000,3000

Spline leader
second line

COPY
C
-100,-100
12000,4000

0,0
0,20000

LEADER
0,-10000
3000,-7000

To be erased

ERASE
pick 3100,-7000

LEADER
20000,0
23000,3000


B
tag




MTEXT
0,-30000
L
E
2x
20000,-35000
General note:
All sizes in mm

STYLE
Standard
simplex.shx
0
0.8
0
"""

# (path type, annotation type, kind named by 340 or None), in drawing order.
EXPECTED_LEADERS = [
    (1, 0, "MTEXT"),
    (1, 0, "MTEXT"),  # the copy, naming its own note
    (0, 3, None),  # its note erased
    (0, 2, "INSERT"),
]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run_host(cadhost, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    tag = ezdxf.new()
    tag.modelspace().add_circle((0, 0), 500)
    tag.saveas(os.path.join(work, "tag.dxf"))
    script = os.path.join(work, "leaders.scr")
    with open(script, "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    dxf = os.path.join(work, "leaders.dxf")
    run = subprocess.run([cadhost, "--save", dxf, script], cwd=work, capture_output=True,
                         text=True, timeout=120)
    if run.returncode != 0 or not os.path.exists(dxf):
        fail("cadhost failed: " + run.stdout[-2000:] + run.stderr[-2000:])
    return dxf


def check_leaders(doc):
    msp = doc.modelspace()
    leaders = list(msp.query("LEADER"))
    if len(leaders) != len(EXPECTED_LEADERS):
        fail("%d leaders, not %d" % (len(leaders), len(EXPECTED_LEADERS)))
    named = set()
    for leader, (path, kind, note_type) in zip(leaders, EXPECTED_LEADERS):
        what = "leader %s" % leader.dxf.handle
        if leader.dxf.path_type != path or leader.dxf.annotation_type != kind:
            fail("%s: path type %d, annotation type %d" %
                 (what, leader.dxf.path_type, leader.dxf.annotation_type))
        handle = leader.dxf.get("annotation_handle")
        if note_type is None:
            if handle is not None:
                fail("%s names %s, which was erased" % (what, handle))
            continue
        note = doc.entitydb.get(handle) if handle else None
        if note is None or note.dxftype() != note_type:
            fail("%s names %r, not a %s of the file" % (what, handle, note_type))
        if note.get_reactors() != [leader.dxf.handle]:
            fail("%s: its note's reactors are %s" % (what, note.get_reactors()))
        if handle in named:
            fail("%s shares its note %s" % (what, handle))
        named.add(handle)
        if path == 1:
            drawn = [e.dxftype() for e in leader.virtual_entities()]
            if "SPLINE" not in drawn:
                fail("%s is drawn as %s" % (what, drawn))


def main():
    cadhost, work = (os.path.abspath(a) for a in sys.argv[1:3])
    dxf = run_host(cadhost, work)
    doc, auditor = recover.readfile(dxf)
    if auditor.has_errors or auditor.has_fixes:
        fail("recover mended the file: %s %s" % (auditor.errors, auditor.fixes))
    audit = doc.audit()
    if audit.has_errors or audit.has_fixes:
        fail("audit: %s %s" % ([str(e) for e in audit.errors], [str(f) for f in audit.fixes]))
    check_leaders(doc)

    mtexts = list(doc.modelspace().query("MTEXT"))
    texts = sorted(m.text for m in mtexts)
    if texts != ["General note:\\PAll sizes in mm"] + ["Spline leader\\Psecond line"] * 2:
        fail("MTEXT read as %r" % texts)
    general = [m for m in mtexts if m.text.startswith("General")][0]
    if general.dxf.line_spacing_style != 2 or abs(general.dxf.line_spacing_factor - 2) > 1e-12:
        fail("line spacing %r %r" % (general.dxf.line_spacing_style,
                                     general.dxf.line_spacing_factor))

    standard = doc.styles.get("Standard")
    if standard.dxf.font != "simplex.shx" or abs(standard.dxf.width - 0.8) > 1e-12 or \
            standard.dxf.bigfont != "gbcbig.shx":
        fail("Standard style: %r %r %r" % (standard.dxf.font, standard.dxf.width,
                                           standard.dxf.bigfont))

    librecad = shutil.which("librecad")
    if librecad:
        pdf = os.path.join(work, "leaders.pdf")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        lc = subprocess.run([librecad, "dxf2pdf", "-a", "-o", pdf, dxf], env=env,
                            capture_output=True, text=True, timeout=100, cwd=work)
        if not os.path.exists(pdf) or os.path.getsize(pdf) < 1000:
            fail("LibreCAD printed no PDF: " + lc.stdout + lc.stderr)
    else:
        print("librecad is not installed: its print not checked")
    print("ok")


if __name__ == "__main__":
    main()
