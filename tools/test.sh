#!/usr/bin/env bash
# Builds everything and runs every test: unit and end-to-end tests with
# warnings as errors, the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of each fuzz target.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/tools/setup.sh"

echo "== build (warnings as errors)"
cmake -S "$top" -B "$top/build" -DSCRAWL_WERROR=ON >/dev/null
cmake --build "$top/build" -j"$jobs" >/dev/null
echo "== tests"
ctest --test-dir "$top/build" -j"$jobs" --output-on-failure

echo "== unit tests under sanitizers"
cmake -S "$top" -B "$top/build-asan" -DSCRAWL_WERROR=ON -DSCRAWL_SANITIZE=ON >/dev/null
cmake --build "$top/build-asan" -j"$jobs" >/dev/null
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-asan" -j"$jobs" -L unit --output-on-failure

if [ -f "$top/fuzz/CMakeLists.txt" ]; then
  echo "== fuzz (short runs)"
  CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -DSCRAWL_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$top/build-fuzz" -j"$jobs" >/dev/null
  "$top/fuzz/run.sh" "$top/build-fuzz" "${SCRAWL_FUZZ_SECONDS:-10}"
fi
echo "== all tests passed"
