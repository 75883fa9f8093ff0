#!/usr/bin/env bash
# Builds everything and runs the demo: a script drives the host with the
# add-on loaded and leaves a drawing and its picture in out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
mkdir -p out
# The demo starts its sheet in out/demo-sheet.dwg (saved as .dxf); a sheet
# left by an earlier run would make the new-drawing command ask first.
rm -f out/demo-sheet.dxf
build/out/cadhost --quiet --log out/demo.log --journal out/demo.jnl \
  --save out/demo.dxf --png out/demo.png --svg out/demo.svg --pdf out/demo.pdf examples/demo.scr
echo "Drawing: out/demo.dxf  Plot: out/demo.pdf (A1 at 1:50)  Picture: out/demo.png, out/demo.svg"
echo "Material list: out/demo-bom.csv (and on the sheet)"
echo "Transcript: out/demo.log"
