#!/bin/sh
# check_links.sh PROGRAM: the program loads the dialog library and no other
# platform library, no Qt and no dxflib.
set -u
program=$1
if ! libs=$(ldd "$program"); then
  echo "ldd $program failed" >&2
  exit 1
fi
echo "$libs"
if ! echo "$libs" | grep -q 'libacdialog\.so => /'; then
  echo "FAIL: $program does not load libacdialog.so from a file" >&2
  exit 1
fi
if echo "$libs" | grep -Ei 'libQt|dxflib|libac(drawing|dxf|pictures|host)\.so|not found'; then
  echo "FAIL: $program loads the libraries above" >&2
  exit 1
fi
