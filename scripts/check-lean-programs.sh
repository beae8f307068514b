#!/usr/bin/env bash
# Checks that each program a school runs (the window program and the program
# folder's tools, as the build lists them in school_programs.txt) needs only
# the shared libraries it calls: `ldd -u -r` names no unused one. A library
# needed but unused is loaded at every start, with all the libraries it needs
# in turn. The programs must be linked as a school's build links them, by GNU
# ld: lld needs only the libraries of the code it keeps, however a program is
# linked, so a program linked by lld would pass here and still fail at school.
# They must also be linked with --gc-sections, as CMakeLists.txt links them:
# code a program never reaches, kept, counts as a use of what it calls.
#
#   bash scripts/check-lean-programs.sh [BUILD_DIR]     (default: build)
set -euo pipefail
# A CDPATH in the environment must not change where cd goes.
unset CDPATH
cd "$(dirname "$0")/.."
build=${1:-build}
list="$build/school_programs.txt"
if [ ! -s "$list" ]; then
  echo "no list of the school's programs in $build: configure and build it first" >&2
  exit 2
fi
found=0
checked=0
while IFS= read -r program; do
  [ -n "$program" ] || continue
  if [ ! -x "$program" ]; then
    echo "$program: not built" >&2
    found=1
    continue
  fi
  if readelf -p .comment "$program" 2>/dev/null | grep -q 'LLD'; then
    echo "$program: linked by lld, not by GNU ld as a school's build links it" >&2
    found=1
    continue
  fi
  # ldd lists the unused ones indented under "Unused direct dependencies:".
  mapfile -t unused < <(ldd -u -r "$program" 2>&1 | sed -n 's/^[[:space:]]\+\(\/.*\)/\1/p')
  if [ ${#unused[@]} -gt 0 ]; then
    echo "$program needs shared libraries it never calls:" >&2
    printf '  %s\n' "${unused[@]}" >&2
    found=1
  fi
  checked=$((checked + 1))
done < "$list"
if [ "$found" != 0 ]; then
  echo "Each program a school runs is linked with only the libraries it calls (see README," >&2
  echo "Building and testing): a file the program takes from one of our libraries calls a" >&2
  echo "library the program itself never reaches. That file belongs to a library the program" >&2
  echo "does not link (the libraries of src/core in CMakeLists.txt)." >&2
  exit 1
fi
echo "lean programs: each of the $checked needs only the shared libraries it calls"
