#!/bin/sh
# check_host_program.sh CADHOST FOLDER: the host program starts without Qt
# (a script run needs none), and still opens its window and makes pictures
# when asked for, loading them then.
set -u
cadhost=$1
folder=$2
if ! libs=$(ldd "$cadhost"); then
  echo "ldd $cadhost failed" >&2
  exit 1
fi
echo "$libs"
if echo "$libs" | grep -Ei 'libQt|libac(pictures|window)\.so|not found'; then
  echo "FAIL: $cadhost loads the libraries above when it starts" >&2
  exit 1
fi
mkdir -p "$folder"
rm -f "$folder/line.dxf" "$folder/line.png"
printf 'LINE\n0,0\n100,100\n\nQUIT\n' > "$folder/line.scr"
if ! QT_QPA_PLATFORM=offscreen "$cadhost" --window --png "$folder/line.png" \
     --save "$folder/line.dxf" "$folder/line.scr"; then
  echo "FAIL: the script played in the window did not end well" >&2
  exit 1
fi
if ! grep -qx 'LINE' "$folder/line.dxf" || [ ! -s "$folder/line.png" ]; then
  echo "FAIL: the window's run left no line in line.dxf or no line.png" >&2
  exit 1
fi
