#!/usr/bin/env bash
# Fails on an include in src/ that points up a layer. Each layer may include
# its own headers and those of the layers before it in this order.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
layers=(platform session terminal dropfiles lintel ibol wall)

rank() {
  local i
  for i in "${!layers[@]}"; do
    if [ "${layers[$i]}" = "$1" ]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

bad=0
for dir in "$top"/src/*/; do
  layer=$(basename "$dir")
  own=$(rank "$layer")
  if [ "$own" -lt 0 ]; then
    echo "check_layers: src/$layer is not in the layer order of tools/check_layers.sh" >&2
    bad=1
    continue
  fi
  while IFS=: read -r file line target; do
    used=$(rank "$target")
    if [ "$used" -lt 0 ] || [ "$used" -gt "$own" ]; then
      echo "check_layers: ${file#"$top"/}:$line includes $target/ from layer $layer" >&2
      bad=1
    fi
  done < <(grep -HnoE '^#include "[a-z_]+/' "$dir"*.h "$dir"*.cpp 2>/dev/null |
    sed -E 's/#include "([a-z_]+)\//\1/')
done
exit "$bad"
