#!/bin/sh
# check_install.sh CMAKE BUILD_DIR PREFIX: installs the build into PREFIX,
# checks the host and distribution folders, and runs the installed host with
# the add-on loaded from acad.rx.
set -eu
cmake=$1
build=$2
prefix=$3
rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
fail=0
for f in host/cadhost host/acad.rx host/libachost.so host/libacdialog.so host/libacdrawing.so \
         host/libacdxf.so host/libacpictures.so host/velmo/kelda.arx host/velmo/150lb.txt \
         host/velmo/300lb.txt host/velmo/600lb.txt host/velmo/tee.txt host/support/velmo.mnu \
         host/support/a0.dxf host/support/a1.dxf host/support/a2.dxf host/support/a3.dxf \
         host/support/a4.dxf dist/setup.exe dist/libacdialog.so dist/acdialog_qt.so \
         dist/kelda.arx dist/150lb.txt \
         dist/300lb.txt dist/600lb.txt dist/tee.txt dist/velmo.mnu; do
  if [ ! -f "$prefix/$f" ]; then
    echo "FAIL: $f was not installed" >&2
    fail=1
  fi
done
[ "$fail" = 0 ] || exit 1
# The dialog module setup.exe loads finds the dialog library beside it and
# brings Qt, but none of the host's libraries.
if ! qtlibs=$(ldd "$prefix/dist/acdialog_qt.so"); then
  echo "FAIL: ldd dist/acdialog_qt.so failed" >&2
  exit 1
fi
if ! echo "$qtlibs" | grep -q "libacdialog\.so => $prefix/dist/libacdialog\.so"; then
  echo "$qtlibs"
  echo "FAIL: dist/acdialog_qt.so does not load the distribution's libacdialog.so" >&2
  exit 1
fi
if echo "$qtlibs" | grep -E 'libac(drawing|dxf|pictures|host|window)\.so|not found'; then
  echo "FAIL: dist/acdialog_qt.so loads the libraries above" >&2
  exit 1
fi
if [ "$(cat "$prefix/host/acad.rx")" != "$prefix/host/velmo/kelda.arx" ]; then
  echo "FAIL: acad.rx names $(cat "$prefix/host/acad.rx")" >&2
  exit 1
fi
# The installed host, moved away from the build, loads the add-on: its
# velmo command loads the menu from the host's support folder.
moved=$prefix.moved
rm -rf "$moved"
mv "$prefix" "$moved"
printf '%s\n' "$moved/host/velmo/kelda.arx" >"$moved/host/acad.rx"
printf 'velmo\n' >"$moved/velmo.scr"
out=$(cd "$moved" && XDG_STATE_HOME="$moved/state" XDG_CONFIG_HOME="$moved/config" ./host/cadhost velmo.scr 2>&1) || true
rm -rf "$moved"
echo "$out"
if ! echo "$out" | grep -q "Menu group \"velmo\" loaded from $moved/host/support/velmo.mnu"; then
  echo "FAIL: the installed host did not run the add-on's velmo command" >&2
  exit 1
fi
