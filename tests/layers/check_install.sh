#!/bin/sh
# check_install.sh CMAKE BUILD_DIR PREFIX: installs the build into PREFIX,
# checks the Linux layout (bin/, lib/cadhost/, share/), the desktop entry
# and the manual page, and runs the installed host, moved away from the
# build, with the add-on loaded from acad.rx.
set -eu
cmake=$1
build=$2
prefix=$3
rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
fail=0
host=lib/cadhost
for f in bin/cadhost $host/cadhost $host/acad.exe $host/acad.rx $host/libachost.so \
         $host/libacdialog.so $host/libacdrawing.so $host/libacdxf.so $host/libacpictures.so \
         $host/libacwindow.so $host/velmo/kelda.arx $host/velmo/150lb.txt $host/velmo/300lb.txt \
         $host/velmo/600lb.txt $host/velmo/tee.txt $host/support/velmo.mnu \
         $host/support/acad.pgp $host/support/a0.dxf $host/support/a1.dxf $host/support/a2.dxf \
         $host/support/a3.dxf $host/support/a4.dxf \
         share/applications/cadhost.desktop share/icons/hicolor/scalable/apps/cadhost.svg \
         share/man/man1/cadhost.1 \
         share/kelda/setup.exe share/kelda/libacdialog.so share/kelda/acdialog_qt.so \
         share/kelda/kelda.arx share/kelda/150lb.txt share/kelda/300lb.txt share/kelda/600lb.txt \
         share/kelda/tee.txt share/kelda/velmo.mnu; do
  if [ ! -e "$prefix/$f" ]; then
    echo "FAIL: $f was not installed" >&2
    fail=1
  fi
done
[ "$fail" = 0 ] || exit 1
# The desktop entry is valid, opens DXF files, and names an installed icon.
if ! desktop-file-validate "$prefix/share/applications/cadhost.desktop"; then
  echo "FAIL: desktop-file-validate refuses share/applications/cadhost.desktop" >&2
  exit 1
fi
grep -qx 'MimeType=image/vnd.dxf;' "$prefix/share/applications/cadhost.desktop" ||
  { echo "FAIL: the desktop entry does not open DXF files" >&2; exit 1; }
grep -qx 'Icon=cadhost' "$prefix/share/applications/cadhost.desktop" ||
  { echo "FAIL: the desktop entry's icon is not cadhost" >&2; exit 1; }
# The manual page has every option of the help.
for option in $("$prefix/bin/cadhost" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  if ! grep -q -- "$(echo "$option" | sed 's/-/\\\\-/g')" "$prefix/share/man/man1/cadhost.1"; then
    echo "FAIL: the manual page lacks $option" >&2
    fail=1
  fi
done
[ "$fail" = 0 ] || exit 1
# The dialog module setup.exe loads finds the dialog library beside it and
# brings Qt, but none of the host's libraries.
if ! qtlibs=$(ldd "$prefix/share/kelda/acdialog_qt.so"); then
  echo "FAIL: ldd share/kelda/acdialog_qt.so failed" >&2
  exit 1
fi
if ! echo "$qtlibs" | grep -q "libacdialog\.so => $prefix/share/kelda/libacdialog\.so"; then
  echo "$qtlibs"
  echo "FAIL: share/kelda/acdialog_qt.so does not load the distribution's libacdialog.so" >&2
  exit 1
fi
if echo "$qtlibs" | grep -E 'libac(drawing|dxf|pictures|host|window)\.so|not found'; then
  echo "FAIL: share/kelda/acdialog_qt.so loads the libraries above" >&2
  exit 1
fi
# acad.rx names the add-on from the host folder, as a line of text.
if [ "$(cat "$prefix/$host/acad.rx")" != "velmo/kelda.arx" ] ||
   [ "$(tail -c 1 "$prefix/$host/acad.rx" | od -An -c | tr -d ' ')" != '\n' ]; then
  echo "FAIL: acad.rx is not the line velmo/kelda.arx: $(cat "$prefix/$host/acad.rx")" >&2
  exit 1
fi
# The installed host, moved away from the build, started by bin/cadhost,
# loads the add-on: its velmo command loads the menu from the host's
# support folder; a short name from acad.pgp draws a line.
moved=$prefix.moved
rm -rf "$moved"
mv "$prefix" "$moved"
printf 'velmo\nL\n0,0\n10,0\n\n' >"$moved/velmo.scr"
out=$(cd "$moved" && XDG_STATE_HOME="$moved/state" XDG_CONFIG_HOME="$moved/config" ./bin/cadhost --save "$moved/l.dxf" velmo.scr 2>&1) || true
lines=$(grep -cx LINE "$moved/l.dxf" 2>/dev/null || true)
rm -rf "$moved"
echo "$out"
if ! echo "$out" | grep -q "Menu group \"velmo\" loaded from $moved/$host/support/velmo.mnu"; then
  echo "FAIL: the installed host did not run the add-on's velmo command" >&2
  exit 1
fi
if [ "$lines" != 1 ]; then
  echo "FAIL: L did not draw a line in the installed host" >&2
  exit 1
fi
