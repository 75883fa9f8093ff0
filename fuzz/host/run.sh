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
"$build/script_fuzz" -max_total_time="$seconds" ${FUZZ_RUNS:+-runs=$FUZZ_RUNS} ${FUZZ_JOBS:+-fork=$FUZZ_JOBS} -max_len=4096 -timeout=60 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" 2>&1 | tee "$build/script_fuzz.log"
