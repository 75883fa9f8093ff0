#!/usr/bin/env bash
# Runs a fuzz target where what its inputs make it write can land only in
# its scratch folder and the folders named writable:
#   fuzz/confine.sh SCRATCH [WRITABLE...] -- COMMAND [ARG...]
# As root (as CI runs), the command runs as the user nobody in a mount
# namespace of its own, in which the folders every user may write to (/tmp,
# /var/tmp, /dev/shm) are read-only but for SCRATCH and WRITABLE (the
# corpus, the findings), which are handed to nobody: a script that saves to
# /x.dxf, /etc or /tmp is refused by the system as any other user's would
# be. Without a mount namespace it runs as nobody all the same; without root
# or setpriv, as the user it is (who cannot write outside their own folders
# either). Either way TMPDIR and HOME are the scratch folder.
set -euo pipefail
scratch="$1"
shift
writable=()
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  writable+=("$(mkdir -p "$1" && cd "$1" && pwd)")
  shift
done
[ "${1:-}" = "--" ] && shift
mkdir -p "$scratch"
scratch="$(cd "$scratch" && pwd)"
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  exec env TMPDIR="$scratch" HOME="$scratch" "$@"
fi
chown -R nobody:nogroup "$scratch" ${writable[@]+"${writable[@]}"}
if ! command -v unshare >/dev/null || ! unshare --mount true 2>/dev/null; then
  # No mount namespace here: as nobody all the same, who can write to no
  # folder of root's.
  echo "confine: no mount namespace; running as nobody" >&2
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all \
    env TMPDIR="$scratch" HOME="$scratch" XDG_STATE_HOME="$scratch/state" \
        XDG_CONFIG_HOME="$scratch/config" "$@"
fi
CONFINE_WRITABLE="$(printf '%s\n' "$scratch" ${writable[@]+"${writable[@]}"})"
export CONFINE_WRITABLE
exec unshare --mount --fork -- /bin/bash -c '
  set -euo pipefail
  mount --make-rprivate /
  for d in /tmp /var/tmp /dev/shm; do
    [ -d "$d" ] || continue
    mount --bind "$d" "$d"
    mount -o remount,bind,ro "$d"
  done
  while IFS= read -r w; do
    [ -n "$w" ] || continue
    mount --bind "$w" "$w"
    mount -o remount,bind,rw "$w"
  done <<<"$CONFINE_WRITABLE"
  scratch="${CONFINE_WRITABLE%%$'"'"'\n'"'"'*}"
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all \
    env TMPDIR="$scratch" HOME="$scratch" XDG_STATE_HOME="$scratch/state" \
        XDG_CONFIG_HOME="$scratch/config" "$@"
' confine "$@"
