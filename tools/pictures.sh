#!/usr/bin/env bash
# Redraws the README's pictures in doc/pictures from a real visit: builds
# the door, runs tools/pictures.py, which renders the caller's and the
# sysop's screens and the four bulletins. Installs its renderers (ansilove,
# PIL) from Debian's packages when they are missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" --tests  # pyte and tmux render the screens
missing=()
for p in ansilove python3-pil; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target scrawl >/dev/null
/usr/bin/python3 "$top/tools/pictures.py" "$top/build/scrawl" "$top/doc/pictures"
