#!/usr/bin/env python3
"""Checks our DXF files with ezdxf, and makes files with ezdxf for our reader.

  ezdxf_check.py audit FILE   FILE (written from sample_drawing.h) must load,
                              pass ezdxf's audit with no error and no fix, and
                              hold what the sample drawing holds.
  ezdxf_check.py make FILE    writes a drawing with ezdxf for the reader test.

Exits 77 (skipped) when ezdxf is not installed.
"""
import math
import sys

from ezdxf_support import check, ezdxf, failures, report


def audit(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    for e in auditor.errors:
        failures.append(f"audit error: {e.message}")
    for e in auditor.fixes:
        failures.append(f"audit fixed: {e.message}")

    check(doc.dxfversion == "AC1015", f"version {doc.dxfversion}")
    check(doc.header.get("$DWGCODEPAGE") == "ANSI_936", "code page")
    check(doc.header.get("$DIMSCALE") == 100.0, "DIMSCALE")
    check(doc.header.get("$ORTHOMODE") == 1, "ORTHOMODE")
    check(doc.header.get("$OSMODE") == 35, "OSMODE")
    check(doc.header.get("$CLAYER") == "管道", f"CLAYER {doc.header.get('$CLAYER')!r}")

    layers = {layer.dxf.name: (layer.dxf.color, layer.dxf.linetype) for layer in doc.layers}
    check(layers.get("管道") == (1, "CENTER"), f"layer 管道 {layers.get('管道')}")
    check(layers.get("阀门") == (3, "HIDDEN"), f"layer 阀门 {layers.get('阀门')}")
    check(doc.layers.get("OFF层").is_off(), "layer OFF层 is off")
    center = doc.linetypes.get("CENTER")
    check(center is not None and [round(x, 4) for x in center.simplified_line_pattern()] ==
          [31.75, 6.35, 6.35, 6.35], "CENTER pattern")

    msp = doc.modelspace()
    kinds = [e.dxftype() for e in msp]
    check(kinds == ["LINE", "LINE", "ARC", "CIRCLE", "LWPOLYLINE", "LWPOLYLINE", "HATCH", "TEXT", "TEXT",
                    "INSERT"], f"entities {kinds}")
    entities = list(msp)
    if len(entities) == 10:
        first, second, arc, circle, poly, donut, hatch, text, rotated, insert = entities
        check(first.dxf.color == 1 and first.dxf.layer == "0", "red line on layer 0")
        check(second.dxf.color == 256 and second.dxf.layer == "管道", "line by layer on 管道")
        check(math.isclose(arc.dxf.start_angle, math.degrees(0.25)), f"arc start {arc.dxf.start_angle}")
        check(math.isclose(arc.dxf.end_angle, 315.0), f"arc end {arc.dxf.end_angle}")
        check(circle.dxf.color == 5 and circle.dxf.linetype == "DASHED", "circle colour and linetype")
        check(math.isclose(poly.dxf.const_width, 0.7), "polyline width")
        bulges = [b for *_, b in poly.get_points("xyseb")]
        check(bulges == [0.0, 0.5, -0.25, 0.0], f"bulges {bulges}")
        check(donut.closed and len(donut) == 2 and math.isclose(donut.dxf.const_width, 2.0), "donut")
        check(hatch.dxf.solid_fill == 1 and len(hatch.paths) == 2 and hatch.dxf.color == 4, "hatch")
        if len(hatch.paths) == 2:
            kinds = [type(edge).__name__ for edge in hatch.paths[0].edges]
            check(kinds == ["LineEdge", "ArcEdge"], f"hatch edges {kinds}")
            cw = hatch.paths[1].edges[0]
            check(not cw.ccw and math.isclose(cw.radius, 5.0), "clockwise hatch arc")
        check(text.dxf.text == "水管 DN100 %%c108", f"text {text.dxf.text!r}")
        check(math.isclose(rotated.dxf.rotation, 30.0), "text rotation")
        check(insert.dxf.name == "阀" and math.isclose(insert.dxf.xscale, 2.0) and
              math.isclose(insert.dxf.rotation, 45.0) and insert.dxf.color == 6, "insert")
        block = doc.blocks.get("阀")
        check(block is not None and len(block) == 3, "block 阀 with three entities")

    duz = doc.rootdict.get("DUZ_DICT")
    check(duz is not None, "DUZ_DICT in the named objects")
    if duz is not None:
        xrecord = duz.get("CHANSHU")
        check(xrecord is not None and xrecord.dxftype() == "XRECORD", "xrecord CHANSHU")
        if xrecord is not None:
            tags = [(t.code, t.value) for t in xrecord.tags]
            check(tags[:4] == [(1, "100.000000"), (1, "中文参数"), (40, 2.5), (70, 3)], f"CHANSHU {tags}")
            check(len(tags) == 5 and tags[4][0] == 10 and tuple(tags[4][1])[:2] == (1.25, -3.5), f"point {tags}")
        sub = duz.get("SUB")
        check(sub is not None and sub.get("XR2") is not None, "nested dictionary SUB with XR2")


def make(path):
    doc = ezdxf.new("R2000")
    doc.layers.add("PIPE", color=1, linetype="DASHED")
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "PIPE"})
    msp.add_arc((5, 5), 2.5, 30, 120, dxfattribs={"color": 3})
    msp.add_circle((1, 2), 0.75)
    msp.add_text("管道 pipe", dxfattribs={"height": 2.5, "insert": (3, 4), "rotation": 90})
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (4, 0, 0, 0, 0), (4, 3, 0, 0, 0)], format="xyseb",
                       dxfattribs={"const_width": 0.25, "closed": True})
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(0, 0), (2, 0, 1), (2, 2), (0, 2)], is_closed=True)
    msp.add_ellipse((0, 0), major_axis=(2, 0), ratio=0.5)  # a kind kept as it came
    doc.saveas(path)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("audit", "make"):
        print(__doc__)
        sys.exit(2)
    if sys.argv[1] == "make":
        make(sys.argv[2])
        sys.exit(0)
    audit(sys.argv[2])
    sys.exit(report("ezdxf check"))
