#!/usr/bin/env bash
# Builds the program with the test packages and runs every test headless, in
# a temporary folder of the tests' own that they must leave empty
# (scripts/ctest-in-own-tmp.sh).
set -euo pipefail
# A CDPATH in the environment must not change where cd goes.
unset CDPATH
cd "$(dirname "$0")/.."
WITH_TEST_PACKAGES=1 bash scripts/setup.sh
cd build
QT_QPA_PLATFORM=offscreen bash ../scripts/ctest-in-own-tmp.sh --output-on-failure -j"$(nproc)" "$@"
