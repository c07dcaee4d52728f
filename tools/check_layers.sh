#!/usr/bin/env bash
# Fails on an include that a library may not make. The libraries and what
# each builds on are read from the scrawl_library() calls of CMakeLists.txt,
# one a folder of src/ (platform/loop is src/platform/loop), and the groups
# from its scrawl_group() calls: building on a group is building on its
# members. A library may include its own headers and those of everything
# it builds on, directly or through another; an include belongs to the
# library of the deepest folder it names. The tests of a library or group
# (tests/NAME) are held to the same list, plus the test doubles
# (tests/support); the doubles may include platform (fakes) or session
# (the rig) alone. The system's descriptor calls (<fcntl.h>, <unistd.h>,
# <sys/...>, <poll.h>, <termios.h>) belong to platform's libraries. A
# library that builds on nothing (screen, platform/base) stands alone: it
# includes the C++ standard library only, and its tests use no doubles.
# Every source under src/ belongs to a library.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# The wall's lock still holds a descriptor of its own, until it moves
# behind platform's file interface.
descriptor_exceptions=(src/wall/store/lock.cpp)

declare -A deps=()
libs=()
while read -r name rest; do
  deps[$name]="$rest"
  libs+=("$name")
done < <(sed -nE 's/^scrawl_library\(([a-z_/]+)([^)]*)\)/\1 \2/p' "$top/CMakeLists.txt")
# A group stands for its members: building on it is building on them.
groups=()
while read -r name rest; do
  deps[$name]="$rest"
  groups+=("$name")
done < <(sed -nE 's/^scrawl_group\(([a-z_/]+)([^)]*)\)/\1 \2/p' "$top/CMakeLists.txt")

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

# owner PATH NAME...: the longest NAME that is PATH's folder or one above
# it (platform/loop for platform/loop/clock.h); the first part of PATH when
# none is.
owner() {
  local path=$1 best="" name
  shift
  for name in "$@"; do
    case "$path" in "$name"/*) [ "${#name}" -gt "${#best}" ] && best=$name ;; esac
  done
  echo "${best:-${path%%/*}}"
}

bad=0
# The headers and sources under a folder, its sub-folders too, that belong
# to name (not to a library of a folder below it).
sources() {
  local root=$1 name=$2 file
  shift 2
  while read -r file; do
    [ "$(owner "${file#"$root"/}" "$@")" = "$name" ] && echo "$file"
  done < <(find "$root/$name" -name '*.h' -o -name '*.cpp' | sort)
}

# check ALLOWED WHAT FILE...: every quoted include with a folder must be
# of a library in the allowed list.
check() {
  local allowed=$1 what=$2
  shift 2
  [ "$#" -gt 0 ] || return 0
  local file line path target
  while IFS=: read -r file line path; do
    target=$(owner "$path" "${libs[@]}")
    case "$allowed" in
      *" $target "*) ;;
      *)
        echo "check_layers: ${file#"$top"/}:$line includes $target/, which $what may not" >&2
        bad=1
        ;;
    esac
  done < <(grep -HnoE '^#include "[a-z_]+/[^"]*' "$@" 2>/dev/null | sed -E 's/#include "//')
}

# standalone LIB FILE...: every system include is a C++ standard header
# (a bare name such as <array>), none of the system's or another library's.
standalone() {
  local lib=$1 file line
  shift
  [ "$#" -gt 0 ] || return 0
  while IFS=: read -r file line _; do
    echo "check_layers: ${file#"$top"/}:$line includes more than the C++ standard library, which $lib may not" >&2
    bad=1
  done < <(grep -HnE '^#include <[^>]*[./][^>]*>' "$@" 2>/dev/null || true)
}

# Every source belongs to a library.
while read -r file; do
  rel=${file#"$top"/src/}
  case " ${libs[*]} " in
    *" $(owner "$rel" "${libs[@]}") "*) ;;
    *)
      echo "check_layers: src/$rel belongs to no scrawl_library() in CMakeLists.txt" >&2
      bad=1
      ;;
  esac
done < <(find "$top/src" -name '*.h' -o -name '*.cpp' | sort)

for lib in "${libs[@]}"; do
  mapfile -t srcs < <(sources "$top/src" "$lib" "${libs[@]}")
  check "$(reach "$lib")" "$lib" "${srcs[@]}"
  if [ -z "${deps[$lib]// /}" ]; then
    standalone "$lib" "${srcs[@]}"
  fi
  case "$lib" in platform | platform/*) continue ;; esac
  [ "${#srcs[@]}" -gt 0 ] || continue
  while IFS=: read -r file line _; do
    case " ${descriptor_exceptions[*]} " in *" ${file#"$top"/} "*) continue ;; esac
    echo "check_layers: ${file#"$top"/}:$line uses the system's descriptors outside platform" >&2
    bad=1
  done < <(grep -HnE '^#include <(fcntl|unistd|poll|termios|sys/[a-z_]+)\.h>' "${srcs[@]}" 2>/dev/null || true)
done
# The tests of a library or group (tests/NAME) may use the doubles too,
# unless the library stands alone.
for name in "${libs[@]}" "${groups[@]}"; do
  [ -d "$top/tests/$name" ] || continue
  doubles=" support "
  [ -z "${deps[$name]// /}" ] && doubles=" "
  mapfile -t tests < <(sources "$top/tests" "$name" "${libs[@]}" "${groups[@]}")
  check "$(reach "$name")$doubles" "the tests of $name" "${tests[@]}"
done
check "$(reach platform) support " "the fakes" "$top"/tests/support/fakes.* "$top"/tests/support/scratch_dir.h \
  "$top"/tests/support/held_lock.h "$top"/tests/support/polled_clock.h
check "$(reach session) support " "the rig" "$top"/tests/support/rig.*
exit "$bad"
