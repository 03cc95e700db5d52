#!/usr/bin/env bash
# Succeeds when clang++ is here and links a libFuzzer target; says why not otherwise.
set -uo pipefail
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found: no fuzz targets" >&2
  exit 1
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' > "$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  echo "clang++ has no libFuzzer here: no fuzz targets" >&2
  exit 1
fi
