#!/usr/bin/env python3
"""Open-then-save fidelity against ezdxf.

  ezdxf_fidelity.py make VERSION FILE   writes a drawing with ezdxf in that
                                        release (R12, R2000, R2004, R2010,
                                        R2018) holding every kind and property
                                        the host keeps.
  ezdxf_fidelity.py check TOOL IN DIR   has our host open IN and save it
                                        (TOOL resave IN DIR/NAME), then
                                        compares both files with ezdxf entity
                                        by entity, and runs ezdxf's recover
                                        on the saved file: 0 errors, 0 fixes.

Exits 77 (skipped) when ezdxf or the input file is missing.
"""
import collections
import io
import math
import os
import re
import subprocess
import sys

from ezdxf_support import TextEntityAlignment, check, ezdxf, failures, recover, report


def make(version, path):
    doc = ezdxf.new(version, setup=True)
    modern = version != "R12"
    msp = doc.modelspace()
    pipe = doc.layers.add("PIPE", color=1, linetype="DASHED")
    doc.layers.add("OFF", color=2).off()
    doc.layers.add("FROZEN", color=3).freeze()
    doc.layers.add("LOCKED", color=4).lock()
    noplot = doc.layers.add("NOPLOT", color=5)
    noplot.dxf.plot = 0
    if modern:
        pipe.dxf.lineweight = 35
        pipe.rgb = (10, 120, 200)
        doc.appids.new("KELDATEST")
    line = msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "PIPE", "ltscale": 2.5})
    if modern:
        line.dxf.true_color = ezdxf.rgb2int((200, 100, 50))
        line.dxf.lineweight = 50
        line.set_xdata("KELDATEST", [(1000, "kept"), (1040, 3.5)])
    msp.add_arc((5, 5), 2.5, 30, 120, dxfattribs={"color": 3})
    msp.add_circle((1, 2), 0.75, dxfattribs={"layer": "FROZEN"})
    msp.add_text("left", dxfattribs={"height": 2.5, "insert": (3, 4), "rotation": 90})
    msp.add_text("centre", dxfattribs={"height": 1.5}).set_placement(
        (20, 20), align=TextEntityAlignment.MIDDLE_CENTER)
    msp.add_text("fit", dxfattribs={"height": 1.0}).set_placement(
        (0, 30), (10, 30), align=TextEntityAlignment.ALIGNED)
    msp.add_text("top right", dxfattribs={"height": 1.0}).set_placement(
        (5, 40), align=TextEntityAlignment.TOP_RIGHT)
    doc.styles.new("NARROW", dxfattribs={"font": "txt", "width": 0.8})
    msp.add_text("slanted", dxfattribs={"height": 1.0, "insert": (5, 45), "style": "NARROW",
                                        "width": 0.8, "oblique": 15})
    points = [(0, 0, 0.1, 0.2, 0.5), (4, 0, 0.3, 0.4, 0), (4, 3, 0, 0, -0.25)]
    if modern:
        msp.add_lwpolyline(points, format="xyseb", dxfattribs={"closed": True})
        msp.add_lwpolyline([(0, 10), (5, 10)], dxfattribs={"const_width": 0.5})
    else:
        msp.add_polyline2d(points, format="xyseb", close=True)
    block = doc.blocks.new("VALVE", base_point=(1, 1))
    block.add_line((0, 0), (2, 2))
    block.add_attdef("SIZE", (0, 3), dxfattribs={"height": 0.5, "prompt": "size?"})
    ref = msp.add_blockref("VALVE", (50, 50), dxfattribs={"xscale": 2, "yscale": 1.5,
                                                          "rotation": 45})
    ref.add_attrib("SIZE", "DN100", (51, 54), dxfattribs={"height": 0.5})
    ref.add_attrib("TAG", "V-1", (51, 55), dxfattribs={"height": 0.4}).set_placement(
        (52, 55), align=TextEntityAlignment.MIDDLE_CENTER)
    msp.add_point((7, 7))
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs={"color": 5})
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 0)])
    dim = msp.add_linear_dim(base=(0, -5), p1=(0, 0), p2=(10, 0))
    dim.render()
    if modern:
        hatch = msp.add_hatch(color=2)
        hatch.set_pattern_fill("ANSI31", scale=2.0, angle=30.0)
        hatch.paths.add_polyline_path([(0, 0), (2, 0, 1), (2, 2), (0, 2)], is_closed=True)
        solid = msp.add_hatch(color=4)
        solid.paths.add_polyline_path([(10, 0), (12, 0), (12, 2)], is_closed=True)
        msp.add_mtext("first\\Psecond", dxfattribs={"char_height": 2.5, "insert": (0, 60)})
        msp.add_ellipse((0, 0), major_axis=(2, 0), ratio=0.5, start_param=0, end_param=math.pi)
        msp.add_spline([(0, 0), (1, 2), (3, 1), (5, 4)])
        msp.add_leader([(0, 0), (2, 2), (4, 2)])
        msp.add_xline((0, 0), (1, 1))
        msp.add_ray((0, 0), (1, 0))
    # Paper space: the active layout's entities, and in the releases that
    # have them a second layout with its paper settings and a viewport.
    psp = doc.layout()
    psp.add_line((0, 0), (400, 0), dxfattribs={"layer": "PIPE", "color": 1})
    psp.add_text("title", dxfattribs={"height": 5, "insert": (10, 10)})
    psp.add_blockref("VALVE", (100, 100))
    if modern:
        sheet = doc.layouts.new("Sheet 2")
        sheet.page_setup(size=(420, 297), margins=(10, 10, 10, 10), units="mm")
        sheet.add_viewport(center=(200, 150), size=(300, 200), view_center_point=(0, 0),
                           view_height=100)
        sheet.add_circle((50, 50), 20, dxfattribs={"layer": "PIPE"})
        # Objects the host keeps as they came, and entities naming them.
        style = doc.mline_styles.new("DOUBLE")
        style.elements.append(0.5, 1)
        style.elements.append(-0.5, 1)
        msp.add_mline([(0, 70), (10, 80)], dxfattribs={"style_name": "DOUBLE"})
        image = doc.add_image_def(filename="photo.png", size_in_pixel=(64, 48))
        msp.add_image(image, insert=(20, 70), size_in_units=(8, 6))
        # An entity's extension dictionary with data of an application.
        ray = msp.add_ray((0, 0), (0, 1))
        ray.new_extension_dict().add_xrecord("KELDATEST").reset([(1, "kept"), (40, 2.5)])
    doc.saveas(path)


def near(a, b, tol=1e-6):
    if isinstance(a, (tuple, list)) or hasattr(a, "__iter__") and not isinstance(a, str):
        a, b = list(a), list(b)
        return len(a) == len(b) and all(near(x, y, tol) for x, y in zip(a, b))
    if isinstance(a, float) or isinstance(b, float):
        return math.isclose(float(a), float(b), rel_tol=1e-9, abs_tol=tol)
    return a == b


# Attributes that name the file's own records by handle, or that a writer of
# release 2000 settles itself.
SKIP = {"handle", "owner", "paperspace", "extrusion", "thickness", "elevation", "style",
        "layer", "color", "linetype", "lineweight", "true_color", "ltscale", "plotstyle_handle",
        "material_handle", "transparency", "invisible", "dimstyle_handle", "text_style"}


def points_of(e):
    if e.dxftype() == "LWPOLYLINE":
        return [tuple(round(v, 9) for v in p) for p in e.get_points("xyseb")], e.closed
    return ([tuple(round(v, 9) for v in (v.dxf.location.x, v.dxf.location.y, v.dxf.start_width,
                                           v.dxf.end_width, v.dxf.bulge)) for v in e.vertices],
            e.is_closed)


def kind(e):
    t = e.dxftype()
    if t == "POLYLINE" and e.get_mode() == "AcDb2dPolyline":
        return "LWPOLYLINE"
    return t


def same_entity(a, b, where):
    ka, kb = kind(a), kind(b)
    check(ka == kb, f"{where}: kind {ka} became {kb}")
    if ka != kb:
        return
    check(a.dxf.layer.upper() == b.dxf.layer.upper(), f"{where} {ka}: layer {a.dxf.layer} -> {b.dxf.layer}")
    check(a.dxf.get("color", 256) == b.dxf.get("color", 256), f"{where} {ka}: colour")
    check(a.dxf.get("linetype", "BYLAYER").upper() == b.dxf.get("linetype", "BYLAYER").upper(),
          f"{where} {ka}: linetype")
    for attr, default in (("true_color", None), ("lineweight", -1), ("ltscale", 1.0)):
        va, vb = a.dxf.get(attr, default), b.dxf.get(attr, default)
        check(near(va, vb), f"{where} {ka}: {attr} {va} -> {vb}")
    if ka == "LWPOLYLINE":
        check(points_of(a) == points_of(b), f"{where} {ka}: vertices {points_of(a)} -> {points_of(b)}")
        if a.dxftype() == b.dxftype() == "LWPOLYLINE":
            check(near(a.dxf.const_width, b.dxf.const_width), f"{where}: constant width")
        return
    if ka == "HATCH":
        for attr in ("pattern_name", "solid_fill", "pattern_scale", "pattern_angle"):
            check(near(a.dxf.get(attr), b.dxf.get(attr)), f"{where} HATCH: {attr}")
        check(len(a.paths) == len(b.paths), f"{where} HATCH: paths")
        la = a.pattern.lines if a.pattern else []
        lb = b.pattern.lines if b.pattern else []
        check(len(la) == len(lb), f"{where} HATCH: pattern lines {len(la)} -> {len(lb)}")
        return
    if ka == "INSERT":
        aa = [(x.dxf.tag, x.dxf.text, tuple(x.dxf.insert), x.dxf.height, x.dxf.get("halign", 0),
               x.dxf.get("valign", 0)) for x in a.attribs]
        ab = [(x.dxf.tag, x.dxf.text, tuple(x.dxf.insert), x.dxf.height, x.dxf.get("halign", 0),
               x.dxf.get("valign", 0)) for x in b.attribs]
        check(len(aa) == len(ab) and all(near(x, y) for x, y in zip(aa, ab)),
              f"{where} INSERT attributes {aa} -> {ab}")
    if ka in ("DIMENSION",):
        check(a.dxf.get("geometry", "").upper() == b.dxf.get("geometry", "").upper(),
              f"{where}: dimension block")
    for name, va in a.dxfattribs().items():
        if name in SKIP or (ka == "DIMENSION" and name == "geometry"):
            continue
        if ka == "DIMENSION" and name in ("defpoint4", "defpoint5") and \
                a.dxf.dimtype & 7 in (0, 1, 6):
            continue  # release 12 writes them for every kind; they mean nothing here
        if ka == "INSERT" and name in ("column_spacing", "row_spacing") and \
                a.dxf.get("column_count", 1) == 1 and a.dxf.get("row_count", 1) == 1:
            continue  # spacing of a single copy
        if ka == "TEXT" and name == "align_point" and a.dxf.get("halign", 0) == 0 and \
                a.dxf.get("valign", 0) == 0:
            continue
        vb = b.dxf.get(name)
        if vb is None:
            vb = b.dxf.get_default(name)  # left out as it has the default value
        check(vb is not None and near(va, vb), f"{where} {ka}: {name} {va!r} -> {vb!r}")
    check(a.has_extension_dict == b.has_extension_dict, f"{where} {ka}: extension dictionary")
    if a.has_extension_dict and b.has_extension_dict:
        xa, xb = a.get_extension_dict(), b.get_extension_dict()
        check(sorted(xa.keys()) == sorted(xb.keys()), f"{where} {ka}: extension dictionary entries")
        for key in xa.keys():
            va, vb = xa[key], xb.get(key)
            if va.dxftype() == "XRECORD" and vb is not None and vb.dxftype() == "XRECORD":
                check(list(va.tags) == list(vb.tags), f"{where} {ka}: extension data {key}")
    if a.has_xdata_list or a.xdata:
        for app in (a.xdata.data.keys() if a.xdata else []):
            check(b.has_xdata(app) and list(a.get_xdata(app)) == list(b.get_xdata(app)),
                  f"{where} {ka}: xdata {app}")


def same_layers(da, db):
    for la in da.layers:
        name = la.dxf.name
        if not db.layers.has_entry(name):
            failures.append(f"layer {name} lost")
            continue
        lb = db.layers.get(name)
        check(la.color == lb.color, f"layer {name}: colour")
        check(la.is_off() == lb.is_off(), f"layer {name}: off")
        check(la.is_frozen() == lb.is_frozen(), f"layer {name}: frozen")
        check(la.is_locked() == lb.is_locked(), f"layer {name}: locked")
        check(la.dxf.get("plot", 1) == lb.dxf.get("plot", 1), f"layer {name}: plot")
        # A layer the file lacks (ezdxf makes layer 0 when there is none)
        # has no linetype of its own to lose.
        if la.dxf.hasattr("linetype"):
            check(la.dxf.get("linetype", "").upper() == lb.dxf.get("linetype", "").upper(),
                  f"layer {name}: linetype")
        for attr, default in (("true_color", None), ("lineweight", -3)):
            check(la.dxf.get(attr, default) == lb.dxf.get(attr, default), f"layer {name}: {attr}")


# What a layout holds beside its entities that names records by handle.
LAYOUT_SKIP = {"handle", "owner", "block_record_handle", "viewport_handle", "ucs_handle",
               "base_ucs_handle", "shade_plot_handle", "plot_style_name"}


def references(e):
    """What an entity names by handle, as the kinds of the objects named."""
    db = e.doc.entitydb
    refs = []
    for name in ("image_def_handle", "image_def_reactor_handle", "style_handle"):
        h = e.dxf.get(name) if e.dxf.is_supported(name) else None
        if h is not None:
            o = db.get(h)
            refs.append((name, o.dxftype() if o else None,
                         o.dxf.get("name") if o and o.dxf.hasattr("name") else None))
    return refs


def same_layouts(da, db):
    """Every layout, model space and paper space, entity by entity; the
    paper settings of each paper layout."""
    names_a = [n.upper() for n in da.layouts.names()]
    names_b = [n.upper() for n in db.layouts.names()]
    check(sorted(names_a) == sorted(names_b), f"layouts {names_a} -> {names_b}")
    for layout in da.layouts:
        if layout.name.upper() not in names_b:
            continue
        other = db.layouts.get(layout.name)
        ea, eb = list(layout), list(other)
        where = "model space" if layout.name.upper() == "MODEL" else f"layout {layout.name}"
        check(len(ea) == len(eb), f"{where}: {len(ea)} entities -> {len(eb)}")
        for i, (a, b) in enumerate(zip(ea, eb)):
            same_entity(a, b, f"{where} #{i}")
            check(references(a) == references(b),
                  f"{where} #{i}: references {references(a)} -> {references(b)}")
        if layout.name.upper() == "MODEL" or da.dxfversion <= "AC1009":
            continue
        la, lb = layout.dxf_layout, other.dxf_layout
        for name, va in la.dxfattribs().items():
            if name in LAYOUT_SKIP:
                continue
            vb = lb.dxf.get(name)
            check(vb is not None and near(va, vb), f"{where}: {name} {va!r} -> {vb!r}")
        check(db.entitydb.get(lb.dxf.block_record_handle) is other.block_record,
              f"{where}: the layout names another block record")


def compare(original, saved):
    try:
        da = ezdxf.readfile(original)
    except ezdxf.DXFStructureError:
        da, _ = recover.readfile(original)  # damaged: as ezdxf's recover reads it
    db = ezdxf.readfile(saved)
    same_layers(da, db)
    same_layouts(da, db)
    with open(original, "rb") as f:
        raw = f.read().upper()
    for block in da.blocks:
        if block.name.upper() in ("*MODEL_SPACE", "*PAPER_SPACE") or block.is_any_layout:
            continue
        other = db.blocks.get(block.name)
        if other is None:
            # ezdxf makes the arrow blocks a dimension style names when
            # the file has none; only blocks the file holds can be lost.
            if b"\n" + block.name.upper().encode("utf-8", "replace") in raw:
                failures.append(f"block {block.name} lost")
            continue
        ba, bb = list(block), list(other)
        check(len(ba) == len(bb), f"block {block.name}: {len(ba)} entities -> {len(bb)}")
        for i, (a, b) in enumerate(zip(ba, bb)):
            same_entity(a, b, f"block {block.name} #{i}")
    # What recover finds in the saved file, less what it finds in the
    # original too (a fault the other program wrote is kept as it was, not
    # mended on the quiet): handles differ between the two, so they are
    # left out of the comparison.
    def findings(path):
        try:
            _, auditor = recover.readfile(path)
        except ValueError:
            # ezdxf's recover stumbles on some runs of \U+ escapes that its
            # normal reader takes: read with each escape as one character.
            with open(path, "rb") as f:
                data = re.sub(rb"\\U\+[0-9A-Fa-f]{4}", b"?", f.read())
            _, auditor = recover.read(io.BytesIO(data))
        return ([("error", re.sub(r"#[0-9A-Fa-f]+", "#", e.message)) for e in auditor.errors] +
                [("fixed", re.sub(r"#[0-9A-Fa-f]+", "#", e.message)) for e in auditor.fixes])
    known = collections.Counter(findings(original))
    for kind, message in findings(saved):
        if known[(kind, message)] > 0:
            known[(kind, message)] -= 1
            continue
        failures.append(f"recover {kind}: {message}")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
        return 0
    if len(sys.argv) != 5 or sys.argv[1] != "check":
        print(__doc__)
        return 2
    tool, original, workdir = sys.argv[2:]
    if not os.path.exists(original):
        print(f"{original} is not here: skipped")
        return 77
    saved = os.path.join(workdir, "resaved-" + os.path.basename(original))
    run = subprocess.run([tool, "resave", original, saved], capture_output=True, text=True)
    sys.stdout.write(run.stdout)
    if run.returncode != 0:
        print(f"our host could not open and save it: {run.stderr.strip()}")
        return 1
    compare(original, saved)
    return report("fidelity")


if __name__ == "__main__":
    sys.exit(main())
