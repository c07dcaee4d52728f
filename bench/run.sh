#!/usr/bin/env bash
# Builds the door and the benchmark, then runs the benchmark against
# build/scrawl and sample/. Arguments go to scrawl_bench
# (scrawl_bench [SCRAWL_BINARY [SAMPLE_DIR]]).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target scrawl scrawl_bench >/dev/null
exec "$top/build/scrawl_bench" "$@"
