#!/usr/bin/env bash
# Builds and runs every test: the plain build, the fuzzers for a short
# budget, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Every C and C++ source as clang-format makes it (.clang-format).
scripts/check-format.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

FUZZ_SECONDS="${FUZZ_SECONDS:-30}"
for runner in fuzz/run.sh fuzz/readers/run.sh fuzz/host/run.sh fuzz/files/run.sh; do
  if [ -x "$runner" ]; then
    "$runner" "$FUZZ_SECONDS"
  fi
done

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKELDA_SANITIZE=ON -DKELDA_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"
