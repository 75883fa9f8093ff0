#!/usr/bin/env bash
# Builds the reader fuzzers with clang in build-fuzz and runs each one
# for SECONDS seconds (default 30), seeded with the shipped data files.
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
cmake --build "$build" -j2 --target fuzz_readers_numeric_text fuzz_readers_dim_row fuzz_readers_tee_lookup

# Seeds: the shipped files behind a first byte (dim_row: the bore "100") or
# two first bytes (tee_lookup: the bores "100" and "80").
seed() {
  local corpus="$build/corpus/$1" prefix="$2"
  shift 2
  mkdir -p "$corpus"
  for file in "$@"; do
    { printf "$prefix"; cat "$file"; } >"$corpus/seed-$(basename "$file")"
  done
}
seed dim_row '\013' "$root"/data/150lb.txt "$root"/data/300lb.txt "$root"/data/600lb.txt
seed tee_lookup '\013\012' "$root"/data/tee.txt
mkdir -p "$build/corpus/numeric_text"
printf '60.3' >"$build/corpus/numeric_text/seed-60.3"
printf '.5' >"$build/corpus/numeric_text/seed-.5"

status=0
for name in numeric_text dim_row tee_lookup; do
  echo "== fuzz_readers_$name for ${seconds}s"
  if ! (cd "$build" && "./fuzz_readers_$name" -max_total_time="$seconds" ${FUZZ_RUNS:+-runs=$FUZZ_RUNS} -max_len=4096 \
        -print_final_stats=1 "corpus/$name" 2>"$build/fuzz_readers_$name.log"); then
    echo "fuzz_readers_$name failed; see $build/fuzz_readers_$name.log" >&2
    tail -40 "$build/fuzz_readers_$name.log" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$build/fuzz_readers_$name.log" || true
  fi
done
exit "$status"
