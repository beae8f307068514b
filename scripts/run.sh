#!/usr/bin/env bash
# Builds the program, prepares its program folder (./build) with the
# delivered database when there is none, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ ! -f build/data_folder/vardelio.db ]; then
  ./build/vardelio-makedb build
fi
exec ./build/sinbraq "$@"
