#!/usr/bin/env bash
# Builds the DXF reader fuzzer with clang in build-fuzz and runs it.
#   fuzz/run.sh [SECONDS]     (default 60)
# The corpus starts from the small DXF files in fuzz/seeds; findings land in
# build-fuzz/findings.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKELDA_FUZZ=ON \
      -DKELDA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target dxf_reader_fuzz

corpus=$build/dxf-corpus
findings=$build/findings
mkdir -p "$corpus" "$findings"
cp -n "$root"/fuzz/seeds/*.dxf "$corpus"/ 2>/dev/null || true

"$build/dxf_reader_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$corpus"
