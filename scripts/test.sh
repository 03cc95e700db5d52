#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, then runs each fuzz target from
# its seeds (10 seconds on 8 cores, fewer on a smaller machine). Where clang
# has libFuzzer (as after install-deps.sh) the one build holds the tests, benchmarks and fuzz targets,
# so that no library is compiled twice; otherwise it is built with the
# default compiler and the fuzz targets are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
options=()
if bash scripts/have-libfuzzer.sh; then
  options=(-DCMAKE_CXX_COMPILER=clang++ -DKORVEX_BUILD_FUZZ=ON)
fi
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEX_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
  -DKORVEX_TEST_CODE_OPTIONS=-O0 "${options[@]}"
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$(nproc)"
# The fuzz stage keeps to about two minutes of wall time: 10 seconds a run
# where eight cores run them side by side, fewer (at least 3) on a smaller
# machine, so that a 2-core run does not spend a quarter of its time here.
fuzz_seconds=$(( 10 * $(nproc) / 8 ))
if [ "$fuzz_seconds" -lt 3 ]; then fuzz_seconds=3; fi
if [ "$fuzz_seconds" -gt 10 ]; then fuzz_seconds=10; fi
bash scripts/fuzz.sh "$fuzz_seconds" build/test
