#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) for the given number of seconds (default 10)
# each, from the seeds its readers' tests build. Fails on any finding; a
# finding's input is kept in <build>/findings/<target>/.
# With a build folder as second argument (one configured with
# KORVEX_BUILD_FUZZ=ON, as scripts/test.sh does) it uses the targets built
# there; without one it configures and builds them in build/fuzz.
# Without clang and libFuzzer the targets are skipped with a message.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
build="${2:-}"

if ! bash scripts/have-libfuzzer.sh; then
  echo "fuzz: the fuzz targets are skipped"
  exit 0
fi
if [ -z "$build" ]; then
  build=build/fuzz
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DKORVEX_SANITIZE=ON -DKORVEX_BUILD_FUZZ=ON \
    -DKORVEX_BUILD_TESTS=OFF -DKORVEX_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target fuzz_all

# One run a target; fuzz_import runs once per import format code
# (fuzz/CMakeLists.txt writes the list), each run named import_<code>.
runs=$(find "$build/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -executable ! -name fuzz_import -printf '%f\n' | sort)
if [ -x "$build/fuzz/fuzz_import" ]; then
  runs="$runs $(sed 's/^/fuzz_import:/' "$build/fuzz/import-formats.txt")"
fi
jobs="$(nproc)"
run_one() {
  local run="$1" seconds="$2" build="$3"
  local target="${run%%:*}" code="" name
  [ "$target" != "$run" ] && code="${run#*:}"
  name="${target#fuzz_}"
  [ -n "$code" ] && name="import_$code"
  local work="$build/fuzz-run/$name" findings="$build/findings/$name"
  rm -rf "$work" && mkdir -p "$work/corpus" "$findings"
  export KORVEX_FUZZ_FORMAT="$code"
  KORVEX_FUZZ_SEEDS="$work/corpus" "$build/fuzz/$target" >/dev/null 2>&1
  if QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$target" "$work/corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=0 >"$work/log" 2>&1; then
    echo "fuzz: $name ok"
  else
    echo "fuzz: $name FOUND A FAULT (input in $findings):"
    tail -n 40 "$work/log"
    return 1
  fi
}
export -f run_one
status=0
printf '%s\n' $runs | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build" || status=1
exit $status
