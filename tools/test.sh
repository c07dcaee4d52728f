#!/usr/bin/env bash
# Builds everything and runs every test: the format and clang-tidy checks,
# unit and end-to-end tests built by gcc with warnings as errors, the
# permission tests as an unprivileged user, every test again built by clang
# under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, and
# a short run of each fuzz target.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/tools/setup.sh" --tests

echo "== layers (each library includes only what it builds on)"
"$top/tools/check_layers.sh"

echo "== format"
git -C "$top" ls-files -z '*.cpp' '*.h' | (cd "$top" && xargs -0 clang-format --dry-run -Werror)

echo "== build (gcc, warnings as errors)"
cmake -S "$top" -B "$top/build" -DSCRAWL_WERROR=ON >/dev/null
cmake --build "$top/build" -j"$jobs" >/dev/null
echo "== tests"
ctest --test-dir "$top/build" -j"$jobs" --output-on-failure
echo "== file permission tests as an unprivileged user"
"$top/tools/unprivileged.sh" "$top/build/tests/platform_tests" --gtest_filter='FilesTest.*:Ownership.*' \
  --gtest_brief=1

echo "== build (clang, warnings as errors, sanitizers)"
CXX=clang++ cmake -S "$top" -B "$top/build-asan" -DSCRAWL_WERROR=ON -DSCRAWL_SANITIZE=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$top/build-asan" -j"$jobs" >/dev/null
echo "== clang-tidy"
"$top/tools/tidy.sh" "$top/build-asan"
echo "== every test under sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-asan" -j"$jobs" --output-on-failure

if [ -f "$top/fuzz/CMakeLists.txt" ]; then
  echo "== fuzz (warnings as errors, short runs)"
  CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -DSCRAWL_FUZZ=ON -DSCRAWL_WERROR=ON \
    -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$top/build-fuzz" -j"$jobs" >/dev/null
  "$top/fuzz/run.sh" "$top/build-fuzz" "${SCRAWL_FUZZ_SECONDS:-10}"
fi
echo "== all tests passed"
