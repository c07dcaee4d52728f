#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over src/, from the
# compile commands of a build folder made with CMAKE_EXPORT_COMPILE_COMMANDS.
# Usage: tools/tidy.sh BUILD_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: tools/tidy.sh BUILD_DIR}
out=$(run-clang-tidy -quiet -p "$build" -j"$(nproc)" "$top/src/" 2>&1) || {
  echo "$out" | sed 's/\x1b\[[0-9;]*m//g' | grep -E -A3 ': (error|warning): ' | grep -v 'warnings generated'
  echo "clang-tidy found problems (the checks are listed in .clang-tidy)" >&2
  exit 1
}
