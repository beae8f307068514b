#!/usr/bin/env bash
# The version a build notes for the program folder (cmake/version.cmake):
# a clean clone's commit and date, a note when the source was changed since,
# "unknown" outside a git clone, and no rewrite while nothing changed (so
# that an unchanged source rebuilds nothing).
#   check_version_file.sh <cmake/version.cmake>
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
note() { cmake -DSOURCE="$1" -DOUT="$work/version.txt" -P "$script"; cat "$work/version.txt"; }

mkdir "$work/outside"
[ "$(note "$work/outside")" = "unknown: not built from a git clone" ] \
  || fail "outside a clone: $(cat "$work/version.txt")"

src=$work/src
git init -q "$src"
echo one > "$src/file"
git -C "$src" add file
GIT_COMMITTER_DATE=2026-12-14T08:05:00Z git -C "$src" -c user.name=t -c user.email=t@t \
  commit -q -m one --date=2026-12-14T08:05:00Z
commit=$(git -C "$src" rev-parse --short HEAD)
[ "$(note "$src")" = "$commit (2026-12-14)" ] || fail "clean clone: $(cat "$work/version.txt")"

# Unchanged: the file keeps its time.
touch -d 2000-01-01 "$work/version.txt"
note "$src" >/dev/null
[ "$(stat -c %Y "$work/version.txt")" = "$(date -d 2000-01-01 +%s)" ] \
  || fail "rewritten although nothing changed"

# A file of the program added by hand beside it changes no version; an
# edited one does.
echo new > "$src/untracked"
[ "$(note "$src")" = "$commit (2026-12-14)" ] || fail "untracked file: $(cat "$work/version.txt")"
echo two > "$src/file"
[ "$(note "$src")" = "$commit (2026-12-14), with changes made in the source folder since" ] \
  || fail "changed source: $(cat "$work/version.txt")"
echo "version file: all cases hold"
