#!/usr/bin/env bash
# Builds the DXF reader fuzzer with clang in build-fuzz and runs it.
#   fuzz/run.sh [SECONDS]          the DXF reader for SECONDS (default 60)
#   fuzz/run.sh --long [SECONDS]   every fuzz target (the DXF reader, the data
#                                  file readers, the host's scripts, acad.rx
#                                  and menu sources), each for SECONDS
#                                  (default 600), then a table of executions
#                                  and executions per second
# FUZZ_RUNS=N stops each target after N executions instead, when that comes
# first (the README's figures: FUZZ_RUNS=1000000 fuzz/run.sh --long 7200).
# The corpus starts from the small DXF files in fuzz/seeds and the drawings
# of the tests' fixtures; findings land in build-fuzz/findings.
set -euo pipefail
# Scratch files in memory where the system has such a folder: the readers
# save as they would a user's file (written, synced, renamed), and on a disk
# the syncs would cost more than the fuzzing.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
long=0
if [ "${1:-}" = "--long" ]; then
  long=1
  shift
  seconds=${1:-600}
else
  seconds=${1:-60}
fi
root=$(cd "$(dirname "$0")/.." && pwd)
# Memory third-party libraries keep until exit (fontconfig's caches, filled
# when a picture's text looks up fonts) is not a finding.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
build=$root/build-fuzz

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKELDA_FUZZ=ON \
      -DKELDA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target dxf_reader_fuzz

corpus=$build/dxf-corpus
findings=$build/findings
mkdir -p "$corpus" "$findings"
cp -n "$root"/fuzz/seeds/*.dxf "$corpus"/ 2>/dev/null || true
# Real drawings: the fixtures of the file tests, the sheet frames of a
# build and the drawings of LibreCAD's library, when there are any. (find's
# -size rounds up to its unit: "-1M" would match only empty files.)
while IFS= read -r -d '' file; do
  cp -n "$file" "$corpus/fixture-$(basename "$(dirname "$file")")-$(basename "$file")" || true
done < <(find "$root/tests" "$root/build/out/support" /usr/share/librecad/library -iname '*.dxf' \
              -size -1024k -print0 2>/dev/null)

# Confined: what the reader saves lands only in its scratch folder.
scratch="${TMPDIR:-/tmp}/kelda-dxf-scratch-$$"
trap 'rm -rf "$scratch"' EXIT
"$root/fuzz/confine.sh" "$scratch" "$corpus" "$findings" -- \
"$build/dxf_reader_fuzz" -max_total_time="$seconds" ${FUZZ_RUNS:+-runs=$FUZZ_RUNS} -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" 2>&1 | tee "$build/dxf_reader_fuzz.log"

[ "$long" = 1 ] || exit 0

"$root/fuzz/readers/run.sh" "$seconds"
"$root/fuzz/host/run.sh" "$seconds"
"$root/fuzz/files/run.sh" "$seconds"

echo
echo "== ${seconds}s a target"
printf '%-28s %14s %10s\n' target executions exec/s
for log in "$build/dxf_reader_fuzz.log" "$build"/fuzz_readers_*.log "$build/script_fuzz.log" \
           "$build"/fuzz_rx_*.log "$build/fuzz_menu.log"; do
  [ -f "$log" ] || continue
  awk -v name="$(basename "$log" .log)" '
    /^stat::number_of_executed_units:/ { runs = $2 }
    /^stat::average_exec_per_sec:/ { rate = $2 }
    # Fork mode (FUZZ_JOBS) prints no final stats: its last count and time.
    /^#[0-9]+: cov:/ { forked = substr($1, 2, length($1) - 2) }
    /^INFO: exiting: .* time: [0-9]+s$/ { seconds = $NF; sub(/s$/, "", seconds) }
    END {
      if (runs == "" && forked != "") { runs = forked; if (seconds > 0) rate = int(runs / seconds) }
      printf "%-28s %14s %10s\n", name, runs, rate
    }' "$log"
done
