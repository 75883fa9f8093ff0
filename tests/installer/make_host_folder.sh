#!/bin/sh
# Creates a fresh host folder to install into: the host program under the
# name acad.exe, the platform libraries beside it, an empty support folder
# and no acad.rx.
#
#   make_host_folder.sh HOST_DIR CADHOST PLATFORM_LIBRARY...
#
# e.g. tests/installer/make_host_folder.sh /tmp/acad build/out/cadhost build/out/libac*.so
set -eu
if [ $# -lt 3 ]; then
  echo "usage: $0 HOST_DIR CADHOST PLATFORM_LIBRARY..." >&2
  exit 2
fi
host=$1
if [ -e "$host" ] && [ -n "$(ls -A "$host")" ]; then
  echo "$0: $host exists and is not empty" >&2
  exit 1
fi
mkdir -p "$host/support"
cp "$2" "$host/acad.exe"
shift 2
cp "$@" "$host/"
