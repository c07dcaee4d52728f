#!/usr/bin/env bash
# Runs a test program as the unprivileged user nobody, so that tests of
# permission errors run where root would write through every mode bit.
# Usage: tools/unprivileged.sh TEST_PROGRAM [ARGS...]
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then exec "$@"; fi
prog=$1; shift
# The build folder may sit where nobody cannot reach: run a copy.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$prog" "$dir/"
chmod 755 "$dir" "$dir/$(basename "$prog")"
cd "$dir"
setpriv --reuid=nobody --regid=nogroup --clear-groups "$dir/$(basename "$prog")" "$@"
