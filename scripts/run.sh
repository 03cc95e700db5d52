#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts one:
#   bash scripts/run.sh          the compact layout (korvex2dlite)
#   bash scripts/run.sh --full   the full layout with the module windows (korvexw)
# Further arguments go to the program (a data file to open, in the full layout).
set -euo pipefail
cd "$(dirname "$0")/.."
program=korvex2dlite
if [ "${1:-}" = "--full" ]; then
  program=korvexw
  shift
fi
bash scripts/install-deps.sh
# clang++ (installed above) is the compiler the tests build with.
cmake -S . -B build/release -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_BUILD_TESTS=OFF -DKORVEX_BUILD_BENCH=OFF
# Both programs and the FD simulator korvexfd, which the modelling window
# starts from the programs' folder.
cmake --build build/release --target korvex2dlite korvexw korvexfd
exec "build/release/$program" "$@"
