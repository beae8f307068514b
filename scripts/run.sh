#!/usr/bin/env bash
# Builds the program, prepares its program folder (./build) with the
# delivered database when there is none, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
WITH_DESKTOP_PACKAGES=1 bash scripts/setup.sh
if [ ! -f build/data_folder/vardelio.db ]; then
  ./build/vardelio-makedb build
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "The program is built in ./build, but it is a desktop program and needs a desktop" >&2
  echo "session to show its windows: no display was found (DISPLAY and WAYLAND_DISPLAY are" >&2
  echo "not set). Run this command again from a terminal inside the desktop session." >&2
  exit 1
fi
exec ./build/sinbraq "$@"
