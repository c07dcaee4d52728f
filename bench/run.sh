#!/usr/bin/env bash
# Builds the door and the benchmark, then runs the benchmark against the
# built scrawl and sample/. Arguments go to scrawl_bench
# (scrawl_bench [SCRAWL_BINARY [SAMPLE_DIR]]). SCRAWL_BUILD names another
# build directory than build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${SCRAWL_BUILD:-$top/build}
"$top/tools/setup.sh"
cmake -S "$top" -B "$build" -DSCRAWL_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target scrawl scrawl_bench >/dev/null
exec "$build/scrawl_bench" "$@"
