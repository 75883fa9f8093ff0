#!/usr/bin/env python3
"""Has LibreCAD print our DXF file to PDF and checks the page has the drawing.

  librecad_check.py DXF PDF

The page must hold many line segments and strokes in red (layer 管道 and the
red line) and in blue (the circle of colour 5). Exits 77 (skipped) when
LibreCAD is not installed.
"""
import os
import re
import shutil
import subprocess
import sys
import zlib


def main():
    dxf, pdf = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    librecad = shutil.which("librecad")
    if not librecad:
        print("librecad is not installed: skipped")
        return 77
    if os.path.exists(pdf):
        os.remove(pdf)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    run = subprocess.run([librecad, "dxf2pdf", "-a", "-o", pdf, dxf], env=env, capture_output=True,
                         text=True, timeout=100, cwd=os.path.dirname(pdf))
    if not os.path.exists(pdf):
        print("LibreCAD wrote no PDF:", run.stdout, run.stderr)
        return 1
    data = open(pdf, "rb").read()
    content = b""
    for m in re.finditer(rb"stream\r?\n(.*?)\r?\nendstream", data, re.S):
        try:
            content += zlib.decompress(m.group(1))
        except zlib.error:
            pass
    segments = len(re.findall(rb" l\n", content))
    colours = set(re.findall(rb"\n([0-9.]+ [0-9.]+ [0-9.]+) SCN\n", content))
    failures = []
    if segments < 100:
        failures.append(f"only {segments} line segments on the page")
    for name, rgb in (("red", b"1 0 0"), ("blue", b"0 0 1")):
        if rgb not in colours:
            failures.append(f"no {name} strokes; colours: {sorted(colours)}")
    for f in failures:
        print("FAIL:", f)
    print("LibreCAD check:", "failed" if failures else f"passed ({segments} segments)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
