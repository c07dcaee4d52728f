#!/usr/bin/env bash
# Builds the door and starts a local visit in a scratch copy of sample/,
# so the repository's own sample files stay untouched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target scrawl >/dev/null
scratch=${SCRAWL_SCRATCH:-$(mktemp -d /tmp/scrawl-visit.XXXXXX)}
cp -r "$top/sample/." "$scratch/"
echo "Installation copied to $scratch"
cd "$scratch"
exec "$top/build/scrawl" LOCAL
