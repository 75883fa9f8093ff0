#!/usr/bin/env bash
# Builds the fuzzers of acad.rx (installer and host) and of menu sources with
# clang in build-fuzz (the instrumented tree) and runs each one for SECONDS seconds (default
# 30). Logs land in build-fuzz/fuzz_*.log, findings in
# build-fuzz/findings.
set -euo pipefail
# Scratch files in memory where the system has such a folder: the readers
# save as they would a user's file (written, synced, renamed), and on a disk
# the syncs would cost more than the fuzzing.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

seconds="${1:-30}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# Memory third-party libraries keep until exit (fontconfig's caches, filled
# when a picture's text looks up fonts) is not a finding.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKELDA_FUZZ=ON \
      -DKELDA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target fuzz_rx_installer fuzz_rx_host fuzz_menu

seeds="$root/fuzz/files/seeds"
mkdir -p "$build/corpus/rx_host" "$build/corpus/rx_installer" "$build/corpus/menu" "$build/findings"
cp -n "$seeds"/rx-* "$build/corpus/rx_host/" 2>/dev/null || true
cp -n "$seeds"/menu-* "$build/corpus/menu/" 2>/dev/null || true
# The installer's inputs: a length byte, the entry, then acad.rx as found.
entry="/opt/host/velmo/kelda.arx"
for file in "$seeds"/rx-*; do
  { printf "\\$(printf '%03o' "${#entry}")%s" "$entry"; cat "$file"; } \
    >"$build/corpus/rx_installer/seed-$(basename "$file")"
done

scratch="${TMPDIR:-/tmp}/kelda-files-scratch-$$"
trap 'rm -rf "$scratch"' EXIT
status=0
for name in rx_installer rx_host menu; do
  echo "== fuzz_$name for ${seconds}s"
  # Confined: what the installer and the host write lands only in the
  # scratch folder.
  if ! (cd "$build" && "$root/fuzz/confine.sh" "$scratch" \
        "corpus/$name" "$build/findings" -- "./fuzz_$name" -max_total_time="$seconds" ${FUZZ_RUNS:+-runs=$FUZZ_RUNS} -max_len=4096 -timeout=10 \
        -artifact_prefix="$build/findings/" -print_final_stats=1 "corpus/$name" \
        2>"$build/fuzz_$name.log"); then
    echo "fuzz_$name failed; see $build/fuzz_$name.log" >&2
    tail -40 "$build/fuzz_$name.log" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec" "$build/fuzz_$name.log" || true
  fi
done
exit "$status"
