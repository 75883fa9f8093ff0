#!/usr/bin/env bash
# Builds the script fuzzer with clang in build-fuzz and runs it.
#   fuzz/host/run.sh [SECONDS]     (default 60)
# FUZZ_RUNS=N stops after N executions; FUZZ_JOBS=N runs N processes in
# libFuzzer's fork mode, sharing one corpus (one run, its executions summed).
set -euo pipefail
# Scratch files in memory where the system has such a folder: the readers
# save as they would a user's file (written, synced, renamed), and on a disk
# the syncs would cost more than the fuzzing.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
# Memory third-party libraries keep until exit (fontconfig's caches, filled
# when a picture's text looks up fonts) is not a finding.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
build=$root/build-fuzz
cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKELDA_FUZZ=ON \
      -DKELDA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target script_fuzz
corpus=$build/script-corpus
findings=$build/script-findings
mkdir -p "$corpus" "$findings"
cp -n "$root"/fuzz/host/seeds/* "$corpus"/ 2>/dev/null || true
# What a script saves under a name of its own choosing (SAVEAS /x.dxf) must
# land nowhere but the scratch folder: the fuzzer runs confined, and first a
# script that saves to the root folder and to the temporary folder shows it.
scratch="${TMPDIR:-/tmp}/kelda-script-scratch-$$"
trap 'rm -rf "$scratch"' EXIT
probe="kelda-confine-probe-$$"
printf 'LINE\n0,0\n1,1\n\nSAVEAS\n/%s.dxf\nSAVEAS\n%s/%s.dxf\n' "$probe" "${TMPDIR:-/tmp}" "$probe" \
  >"$build/confine-probe.scr"
"$root/fuzz/confine.sh" "$scratch/probe" -- "$build/script_fuzz" "$build/confine-probe.scr" \
  >"$build/confine-probe.log" 2>&1 || true
if [ -e "/$probe.dxf" ] || [ -e "${TMPDIR:-/tmp}/$probe.dxf" ]; then
  rm -f "/$probe.dxf" "${TMPDIR:-/tmp}/$probe.dxf"
  echo "script_fuzz: a script saved outside its scratch folder (fuzz/confine.sh)" >&2
  exit 1
fi
"$root/fuzz/confine.sh" "$scratch/run" "$corpus" "$findings" -- \
  "$build/script_fuzz" -max_total_time="$seconds" ${FUZZ_RUNS:+-runs=$FUZZ_RUNS} ${FUZZ_JOBS:+-fork=$FUZZ_JOBS} -max_len=4096 -timeout=60 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" 2>&1 | tee "$build/script_fuzz.log"
