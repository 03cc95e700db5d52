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
# A run leaves the source tree as git has it: what `git status` shows (the
# ignored build folder aside) and the changes to tracked files are taken
# now and compared at the end. Outside a git checkout the check is skipped.
tree_state() {
  git status --porcelain=v1 --untracked-files=all --ignore-submodules=none
  git diff --no-ext-diff --binary HEAD 2>/dev/null | sha256sum
}
in_git=0
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  in_git=1
  tree_before="$(tree_state)"
fi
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
if [ "$in_git" = 1 ]; then
  tree_after="$(tree_state)"
  if [ "$tree_after" != "$tree_before" ]; then
    echo "test: the run changed the source tree (files written outside the build folder):"
    diff <(printf '%s\n' "$tree_before") <(printf '%s\n' "$tree_after") || true
    exit 1
  fi
  echo "test: the source tree is as git has it"
else
  echo "test: not a git checkout, the source-tree check is skipped"
fi
