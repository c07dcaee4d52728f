#!/usr/bin/env bash
# Runs every built fuzz target for a few seconds over its kept corpus
# (regression inputs first). Usage: fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
secs=${2:-10}
for bin in "$build"/fuzz/*_fuzz; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  corpus="$here/corpus/$name"
  work=$(mktemp -d)
  mkdir -p "$corpus"
  echo "-- $name (${secs}s)"
  # A crashing input is kept in the build folder (some targets change
  # directory, so the prefix is absolute).
  "$bin" -max_total_time="$secs" -max_len=4096 -timeout=10 \
    -artifact_prefix="$build/fuzz/$name-" "$work" "$corpus" \
    >"$work/log" 2>&1 || { tail -40 "$work/log"; exit 1; }
  rm -rf "$work"
done
