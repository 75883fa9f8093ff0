#!/usr/bin/env python3
"""Has LibreCAD print a drawing of ours with a Chinese text and counts the
characters it drew.

  librecad_text_check.py CADHOST WORKDIR

The host's text style names the fonts txt and gbcbig.shx; LibreCAD has
neither and draws each character in a font of its own, a box where that
font lacks the glyph. Either way it must draw one mark per character: a
text read in the wrong code page comes out as twice as many (each GBK
character is two bytes). Exits 77 (skipped) when LibreCAD or pdftoppm is
not installed.
"""
import os
import shutil
import subprocess
import sys

TEXT = "泵房管道"


def components(pgm):
    """Separate dark marks in a binary PGM picture (P5), 8-connected."""
    data = open(pgm, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos:pos + width * height]
    dark = bytearray(1 if p < 128 else 0 for p in pixels)
    count = 0
    for start in range(width * height):
        if not dark[start]:
            continue
        count += 1
        dark[start] = 0
        stack = [start]
        while stack:
            i = stack.pop()
            y, x = divmod(i, width)
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    ny, nx = y + dy, x + dx
                    if 0 <= ny < height and 0 <= nx < width and dark[ny * width + nx]:
                        dark[ny * width + nx] = 0
                        stack.append(ny * width + nx)
    return count


def main():
    cadhost, work = sys.argv[1], os.path.abspath(sys.argv[2])
    librecad, pdftoppm = shutil.which("librecad"), shutil.which("pdftoppm")
    if not librecad or not pdftoppm:
        print("librecad or pdftoppm is not installed: skipped")
        return 77
    os.makedirs(work, exist_ok=True)
    dxf, pdf = os.path.join(work, "text.dxf"), os.path.join(work, "text.pdf")
    for f in (dxf, pdf):
        if os.path.exists(f):
            os.remove(f)
    made = subprocess.run([cadhost, "--save", dxf, "-"], input="TEXT\n0,0\n10\n0\n%s\n" % TEXT,
                          capture_output=True, text=True, timeout=60,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if made.returncode != 0 or not os.path.exists(dxf):
        print("cadhost did not save the drawing:", made.stdout, made.stderr)
        return 1
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    subprocess.run([librecad, "dxf2pdf", "-a", "-o", pdf, dxf], env=env, capture_output=True,
                   timeout=100, cwd=work)
    if not os.path.exists(pdf):
        print("LibreCAD wrote no PDF")
        return 1
    subprocess.run([pdftoppm, "-r", "40", "-gray", pdf, os.path.join(work, "text")], check=True,
                   timeout=60)
    pages = sorted(f for f in os.listdir(work) if f.startswith("text-") and f.endswith(".pgm"))
    if not pages:
        print("pdftoppm made no picture")
        return 1
    marks = components(os.path.join(work, pages[0]))
    print("LibreCAD drew %d marks for the %d characters of %s" % (marks, len(TEXT), TEXT))
    return 0 if marks == len(TEXT) else 1


if __name__ == "__main__":
    sys.exit(main())
