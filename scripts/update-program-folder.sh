#!/usr/bin/env bash
# Brings a program folder up to date from a build, and makes sure it holds the
# school's database:
#
#   bash scripts/update-program-folder.sh <build folder> <program folder>
#
# 1. The program's own files listed in <build>/program_files.txt (the
#    executable, the help documents, the ready-made logo, the fixed letter
#    templates) are copied in, each replaced in one step (a running program
#    keeps the file it started from). A fixed template the school replaced
#    with its own is kept. data_folder/ is never touched.
# 2. A database that an earlier version kept in <build>/data_folder is moved
#    into the program folder, whole: copied, compared byte for byte with what
#    it was copied from, put in place in one step, and only then deleted from
#    the build. When both places hold a database nothing is moved.
# 3. When the program folder still has no database, the delivered one is made
#    (the first administrator's password is printed once).
#
# The program folder must lie outside the checkout, so that deleting the build
# or cleaning the checkout never reaches the school's data.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: bash scripts/update-program-folder.sh <build folder> <program folder>" >&2
  exit 2
fi
checkout=$(cd "$(dirname "$0")/.." && pwd -P)
build=$(cd "$1" && pwd -P)
folder=$(realpath -m -- "$2")

say() { printf '%s\n' "$*"; }
fail() {
  printf '%s\n' "$@" >&2
  exit 1
}

case "$folder/" in
  "$checkout"/* | "$build"/*)
    fail "The program folder $folder lies inside the project's checkout ($checkout):" \
      "deleting the build or cleaning the checkout would delete the school's data with it." \
      "Name a folder outside it (VARDELIO_PROGRAM_FOLDER)."
    ;;
esac
list="$build/program_files.txt"
[ -f "$list" ] || fail "$list is missing: build the program first (bash scripts/setup.sh)."

if [ ! -d "$folder" ]; then
  # The school's records are for its staff alone.
  mkdir -p -- "$(dirname -- "$folder")"
  mkdir -m 700 -- "$folder"
fi

# Whether a program started from folder $1 is running: it holds the lock file
# there for as long as it runs (a lock a crashed program left is not held).
program_running() {
  local lock="$1/vardelio.lock" status=0
  [ -e "$lock" ] || return 1
  flock -n -E 75 "$lock" true 2>/dev/null || status=$?
  [ "$status" = 75 ]
}

# --- 1. The program's own files ---------------------------------------------
# The record of what the last refresh put in the program folder, so that a
# template the school replaced since is recognised and kept.
record="$folder/.program_files.sha256"
declare -A recorded=()
if [ -f "$record" ]; then
  while IFS= read -r line; do
    [ -n "$line" ] && recorded["${line:66}"]="${line:0:64}"
  done <"$record"
fi
# Copies a refresh cut off left behind.
find "$folder" -path "$folder/data_folder" -prune -o -type f -name '.*.refreshing' -exec rm -f -- {} +
new_record=$(mktemp "$folder/.program_files.XXXXXX.refreshing")
trap 'rm -f -- "$new_record"' EXIT
while IFS=$'\t' read -r kind name; do
  [ -n "$name" ] || continue
  case "$name" in
    data_folder | data_folder/* | /* | *..*) fail "program_files.txt names $name: refused." ;;
  esac
  source="$build/$name"
  target="$folder/$name"
  [ -f "$source" ] || fail "$source is missing: build the program first (bash scripts/setup.sh)."
  sum=$(sha256sum -- "$source" | cut -c1-64)
  if [ -f "$target" ] && cmp -s -- "$source" "$target"; then
    printf '%s  %s\n' "$sum" "$name" >>"$new_record"
    continue
  fi
  if [ "$kind" = template ] && [ -f "$target" ]; then
    current=$(sha256sum -- "$target" | cut -c1-64)
    if [ "$current" != "${recorded[$name]:-}" ]; then
      say "Kept $target: the school replaced it with its own. The program's new one is $source."
      # Still recorded as the program's last, so that it stays recognised as the school's.
      if [ -n "${recorded[$name]:-}" ]; then
        printf '%s  %s\n' "${recorded[$name]}" "$name" >>"$new_record"
      fi
      continue
    fi
  fi
  mkdir -p -- "$(dirname -- "$target")"
  part=$(mktemp "$(dirname -- "$target")/.$(basename -- "$target").XXXXXX.refreshing")
  cp --preserve=mode -- "$source" "$part"
  mv -f -- "$part" "$target"
  printf '%s  %s\n' "$sum" "$name" >>"$new_record"
done <"$list"
mv -f -- "$new_record" "$record"
trap - EXIT

# --- 2. A database an earlier version kept in the build ---------------------
data="$folder/data_folder"
old="$build/data_folder"
# A copy that a move cut off (killed, a power cut) left: the build still holds
# everything it was copied from.
for leftover in "$folder"/.data_folder.moving.*; do
  [ -d "$leftover" ] && rm -rf -- "$leftover"
done
if [ -f "$old/vardelio.db" ]; then
  if [ -f "$data/vardelio.db" ]; then
    say "The program uses the school's database in $data." \
      "Another database, left by an earlier version, lies in $old: it was not moved" \
      "and deleting the build folder deletes it. To use it instead, close the program and" \
      "copy the files of $old over those of $data."
  elif program_running "$build"; then
    fail "The program is open from $build: close it and run this again, so that its" \
      "database in $old can be moved to $data."
  elif [ -e "$data" ] && [ -n "$(ls -A -- "$data")" ]; then
    fail "Nothing was moved: $data holds files but no database, and $old holds the" \
      "school's database. Look at both folders and keep the school's data in $data."
  else
    staging=$(mktemp -d "$folder/.data_folder.moving.XXXXXX")
    cp -a -- "$old/." "$staging/"
    if ! diff -r --no-dereference -- "$old" "$staging" >/dev/null; then
      rm -rf -- "$staging"
      fail "Nothing was moved: the copy of $old did not match it. The data is still there."
    fi
    # The folder takes the mode of the build's (it may hold pupils' records).
    chmod --reference="$old" -- "$staging"
    [ -d "$data" ] && rmdir -- "$data"
    mv -T -- "$staging" "$data"
    # On disk before the build's copy goes.
    sync
    files=$(find "$data" -type f | wc -l)
    what="the database"
    [ -f "$data/shear.gif" ] && what+=", the logo"
    templates=$(find "$data" -maxdepth 1 -type f -name '[0-9]*.do[ct]*' | wc -l)
    [ "$templates" -gt 0 ] && what+=", $templates stored templates"
    say "Moved the school's data from $old to $data: $files files ($what)," \
      "each compared byte for byte with the original."
    rm -rf -- "$old" || say "The build's copy in $old could not be deleted; it is no longer used."
  fi
fi

# --- 3. A new school ---------------------------------------------------------
if [ ! -f "$data/vardelio.db" ]; then
  "$build/vardelio-makedb" "$folder"
fi
