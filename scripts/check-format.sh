#!/usr/bin/env bash
# Checks that the tracked C++ sources are formatted as the repository's
# .clang-format says, and lists the files that are not.
#
#   bash scripts/check-format.sh          check; exit 1 when a file differs
#   bash scripts/check-format.sh --fix    format those files in place
set -euo pipefail
# A CDPATH in the environment must not change where cd goes.
unset CDPATH
cd "$(dirname "$0")/.."
fix=0
case "${1:-}" in
  --fix) fix=1 ;;
  '') ;;
  *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac

command -v clang-format >/dev/null || { echo "clang-format not found (package clang-format)" >&2; exit 2; }
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no C++ sources tracked"
  exit 0
fi

if [ "$fix" = 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P4 -n16 clang-format -i --style=file
  echo "format: ${#files[@]} files formatted"
  exit 0
fi

# Four files at a time; each file that differs (or that clang-format cannot
# read) is named once.
mapfile -t differ < <(printf '%s\0' "${files[@]}" | xargs -0 -P4 -n1 sh -c \
  'clang-format --dry-run --Werror --style=file "$1" >/dev/null 2>&1 || echo "$1"' sh | sort)
if [ ${#differ[@]} -gt 0 ]; then
  echo "not formatted as .clang-format says (fix: bash scripts/check-format.sh --fix):"
  printf '  %s\n' "${differ[@]}"
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
