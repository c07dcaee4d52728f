#!/usr/bin/env bash
# Fails on an include that a library may not make. The libraries and what
# each builds on are read from the scrawl_library() calls of CMakeLists.txt;
# a library may include its own headers and those of everything it builds
# on, directly or through another. The tests of a library (tests/NAME) are
# held to the same list, plus the test doubles (tests/support); the doubles
# may include platform (fakes) or session (the rig) alone. The system's
# descriptor calls (<fcntl.h>, <unistd.h>, <sys/...>, <poll.h>,
# <termios.h>) belong to platform. A library that builds on nothing
# (screen) stands alone: it includes the C++ standard library only, and
# its tests use no doubles.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# The wall's lock still holds a descriptor of its own, until it moves
# behind platform's file interface.
descriptor_exceptions=(src/wall/store/lock.cpp)

declare -A deps=()
while read -r name rest; do
  deps[$name]="$rest"
done < <(sed -nE 's/^scrawl_library\(([a-z_]+)([^)]*)\)/\1 \2/p' "$top/CMakeLists.txt")

# The library and everything it builds on, blank-separated.
reach() {
  local seen=" $1 " todo=("$1") lib dep
  while [ "${#todo[@]}" -gt 0 ]; do
    lib=${todo[0]}
    todo=("${todo[@]:1}")
    for dep in ${deps[$lib]:-}; do
      case "$seen" in *" $dep "*) ;; *) seen+="$dep " todo+=("$dep") ;; esac
    done
  done
  echo "$seen"
}

bad=0
# The headers and sources under a folder, its sub-folders too.
sources() {
  find "$1" -name '*.h' -o -name '*.cpp' | sort
}

# check FILE... against the allowed list: every quoted include's folder
# must be in it.
check() {
  local allowed=$1 what=$2
  shift 2
  local file line target
  while IFS=: read -r file line target; do
    case "$allowed" in
      *" $target "*) ;;
      *)
        echo "check_layers: ${file#"$top"/}:$line includes $target/, which $what may not" >&2
        bad=1
        ;;
    esac
  done < <(grep -HnoE '^#include "[a-z_]+/' "$@" 2>/dev/null | sed -E 's/#include "([a-z_]+)\//\1/')
}

# standalone LIB FILE...: every system include is a C++ standard header
# (a bare name such as <array>), none of the system's or another library's.
standalone() {
  local lib=$1 file line
  shift
  while IFS=: read -r file line _; do
    echo "check_layers: ${file#"$top"/}:$line includes more than the C++ standard library, which $lib may not" >&2
    bad=1
  done < <(grep -HnE '^#include <[^>]*[./][^>]*>' "$@" 2>/dev/null || true)
}

for dir in "$top"/src/*/; do
  lib=$(basename "$dir")
  if [ -z "${deps[$lib]+set}" ]; then
    echo "check_layers: src/$lib has no scrawl_library() in CMakeLists.txt" >&2
    bad=1
    continue
  fi
  mapfile -t srcs < <(sources "$dir")
  check "$(reach "$lib")" "$lib" "${srcs[@]}"
  doubles=" support "
  if [ -z "${deps[$lib]// /}" ]; then
    doubles=" "
    standalone "$lib" "${srcs[@]}"
  fi
  if [ -d "$top/tests/$lib" ]; then
    mapfile -t tests < <(sources "$top/tests/$lib")
    check "$(reach "$lib")$doubles" "the tests of $lib" "${tests[@]}"
  fi
  if [ "$lib" != platform ]; then
    while IFS=: read -r file line _; do
      case " ${descriptor_exceptions[*]} " in *" ${file#"$top"/} "*) continue ;; esac
      echo "check_layers: ${file#"$top"/}:$line uses the system's descriptors outside platform" >&2
      bad=1
    done < <(grep -HnE '^#include <(fcntl|unistd|poll|termios|sys/[a-z_]+)\.h>' "${srcs[@]}" 2>/dev/null || true)
  fi
done
check "$(reach platform) support " "the fakes" "$top"/tests/support/fakes.* "$top"/tests/support/scratch_dir.h \
  "$top"/tests/support/held_lock.h "$top"/tests/support/polled_clock.h
check "$(reach session) support " "the rig" "$top"/tests/support/rig.*
exit "$bad"
