#!/usr/bin/env python3
"""Plots the demo's drawing and checks the PDF as a printer would get it.

check_demo_plot.py CADHOST DEMO_SCRIPT WORKDIR

The demo draws on an A1 sheet at 1:50: the plot is one page of 841 x 594 mm,
the sheet's outer border lies within 0.5 mm of the page's edges, the title
block's Chinese words are text in the PDF, the dimensions' figures are text
whose digits stand 2.5 mm high on paper (the style's 2.5 times DIMSCALE 50,
at 1:50), and the monochrome plot has no colour pixel.
"""
import os
import re
import shutil
import subprocess
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def read_pnm(path):
    """Width, height, channels and bytes of a binary PGM or PPM file."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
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
    channels = 1 if fields[0] == b"P5" else 3
    return int(fields[1]), int(fields[2]), channels, data[pos:]


def main():
    cadhost, script, work = (os.path.abspath(a) for a in sys.argv[1:4])
    for tool in ("pdfinfo", "pdftotext", "pdftoppm"):
        if not shutil.which(tool):
            print(tool + " is not installed (poppler-utils)")
            sys.exit(77)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "out"))
    pdf = os.path.join(work, "out", "demo.pdf")
    # The user's state and settings (recovery files, loaded menus) stay here.
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"),
               XDG_CONFIG_HOME=os.path.join(work, "config"))
    run = subprocess.run([cadhost, "--pdf", pdf, script], cwd=work, capture_output=True,
                         text=True, timeout=600, env=env)
    if run.returncode != 0 or not os.path.exists(pdf):
        fail("cadhost failed: " + run.stdout[-2000:] + run.stderr[-2000:])

    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    pages = re.search(r"Pages:\s+(\d+)", info)
    size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
    if not pages or pages.group(1) != "1" or not size:
        fail("pdfinfo: " + info)
    w, h = (float(v) * 25.4 / 72 for v in size.groups())
    print("page %.2f x %.2f mm" % (w, h))
    if abs(w - 841) > 0.5 or abs(h - 594) > 0.5:
        fail("the page is not A1 across")

    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
    for word in ("工艺管道图", "审核", "比例"):
        if word not in text:
            fail("pdftotext does not find " + word)

    # The outer border: dark pixels within 0.5 mm of every edge, all along it.
    dpi = 100
    base = os.path.join(work, "page")
    subprocess.run(["pdftoppm", "-gray", "-singlefile", "-r", str(dpi), pdf, base], check=True)
    pw, ph, _, px = read_pnm(base + ".pgm")
    reach = max(1, int(0.5 / 25.4 * dpi))

    def dark(x, y):
        return px[y * pw + x] < 160

    for i in range(1, 20):
        x, y = pw * i // 20, ph * i // 20
        checks = {
            "top": any(dark(x, k) for k in range(reach + 1)),
            "bottom": any(dark(x, ph - 1 - k) for k in range(reach + 1)),
            "left": any(dark(k, y) for k in range(reach + 1)),
            "right": any(dark(pw - 1 - k, y) for k in range(reach + 1)),
        }
        for edge, ok in checks.items():
            if not ok:
                fail("no border within 0.5 mm of the %s edge at %d/20" % (edge, i))

    # The dimensions' texts: each figure found as a word, its digits
    # measured across their lines at 600 dpi (the dimension line under a
    # text, a row or column inked nearly all across, is not counted).
    boxes = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True,
                           text=True).stdout
    figures = {"6000": 1, "3500": 1, "9000": 1, "4000": 1, "10000": 1}
    fine = 600
    for word, count in figures.items():
        found = re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                           r'yMax="([\d.]+)">' + word + "</word>", boxes)
        if len(found) != count:
            fail("pdftotext finds the dimension %s %d times" % (word, len(found)))
        x0, y0, x1, y1 = (float(v) * fine / 72 for v in found[0])
        crop = os.path.join(work, "figure")
        subprocess.run(["pdftoppm", "-gray", "-singlefile", "-r", str(fine), "-x",
                        str(int(x0)), "-y", str(int(y0)), "-W", str(int(x1 - x0) + 1), "-H",
                        str(int(y1 - y0) + 1), pdf, crop], check=True)
        cw, ch, _, cpx = read_pnm(crop + ".pgm")
        upright = cw >= ch  # a vertical dimension's text reads upwards
        across, along = (ch, cw) if upright else (cw, ch)

        def inked(i, j):
            return cpx[(i * cw + j) if upright else (j * cw + i)] < 128

        lines = [i for i in range(across) if 0 < sum(inked(i, j) for j in range(along)) < 0.9 * along]
        if not lines:
            fail("no ink in the dimension %s" % word)
        mm = (lines[-1] - lines[0] + 1) * 25.4 / fine
        print("dimension %s: digits %.2f mm high" % (word, mm))
        if abs(mm - 2.5) > 0.15:
            fail("the dimension %s stands %.2f mm high on paper, not 2.5" % (word, mm))

    subprocess.run(["pdftoppm", "-singlefile", "-r", "40", pdf, base], check=True)
    cw, ch, _, rgb = read_pnm(base + ".ppm")
    coloured = 0
    for i in range(0, len(rgb), 3):
        r, g, b = rgb[i], rgb[i + 1], rgb[i + 2]
        if max(r, g, b) - min(r, g, b) > 16:
            coloured += 1
    if coloured:
        fail("%d colour pixels in the monochrome plot" % coloured)
    print("ok")


if __name__ == "__main__":
    main()
