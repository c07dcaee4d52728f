#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, when it
# is missing. Safe to run again.
set -euo pipefail
pkgs=(cmake g++ make libgtest-dev libgmock-dev python3 python3-pyte python3-pytest
      faketime libfaketime tmux clang libclang-rt-14-dev dpkg-dev clang-tidy clang-format
      crashmail binkd telnet socat)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
