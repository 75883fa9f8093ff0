#!/bin/sh
# cadhost as installed in bin/: starts the host program in its host folder,
# where it finds its libraries, acad.rx, the add-ons and support/.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/cadhost/cadhost" "$@"
