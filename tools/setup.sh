#!/usr/bin/env bash
# Installs from Debian's packages what is missing: with no argument what
# building and running the door needs, with --tests also what the tests
# need (tools/test.sh runs it so), and the crashmail tosser the FTN tests
# use, built from Debian's source (see build_crashmail.sh). Safe to run
# again.
# Usage: tools/setup.sh [--tests]
set -euo pipefail
# Building and running the door.
pkgs=(cmake g++ make nlohmann-json3-dev)
if [ "${1:-}" = "--tests" ]; then
  # Unit tests, the end-to-end tests' terminals, clocks and peers (tmux,
  # libfaketime, binkd, telnet, socat; ip and nft for boards in network
  # namespaces), the sanitizer build and
  # the checks (clang, clang-format, clang-tidy), the package and its checks
  # (dpkg-dev, lintian; bash-completion and logrotate, which read its shell
  # completion and its log rotation), the browser that opens the web page
  # (chromium, with a face that has the box-drawing characters).
  pkgs+=(libgtest-dev libgmock-dev python3 python3-pyte python3-pytest
         faketime libfaketime tmux clang libclang-rt-14-dev clang-tidy clang-format
         dpkg-dev lintian bash-completion logrotate binkd telnet socat iproute2 nftables
         chromium fonts-dejavu-core)
elif [ $# -gt 0 ]; then
  echo "usage: tools/setup.sh [--tests]" >&2
  exit 2
fi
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
if [ "${1:-}" = "--tests" ]; then
  "$(dirname "$0")/build_crashmail.sh" >/dev/null
fi
