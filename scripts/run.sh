#!/usr/bin/env bash
# Builds the program, brings its program folder up to date (the school's data
# in it is never touched; a new school gets the delivered database) and starts
# it. The program folder lies outside the checkout, so that a deleted build, a
# cleaned checkout or a fresh clone never reaches the school's data:
#
#   VARDELIO_PROGRAM_FOLDER  the program folder; by default
#                            ${XDG_DATA_HOME:-~/.local/share}/vardelio
#                            (a relative name is taken from the folder this
#                            is run in)
set -euo pipefail
# A CDPATH in the environment must not change where cd goes.
unset CDPATH
folder=$(bash "$(dirname "$0")/program-folder.sh")
cd "$(dirname "$0")/.."
WITH_DESKTOP_PACKAGES=1 bash scripts/setup.sh --program-only
build/vardelio-update-folder build "$folder"
echo "The program folder runs version $(cat "$folder/version.txt")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "The program is ready in $folder, but it is a desktop program and needs a desktop" >&2
  echo "session to show its windows: no display was found (DISPLAY and WAYLAND_DISPLAY are" >&2
  echo "not set). Run this command again from a terminal inside the desktop session." >&2
  exit 1
fi
exec "$folder/sinbraq" "$@"
