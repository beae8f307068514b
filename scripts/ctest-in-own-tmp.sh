#!/usr/bin/env bash
# Runs ctest in the current folder (a build folder) with a temporary folder of
# the tests' own as TMPDIR, and fails when the tests leave anything behind:
# a file or folder in that temporary folder, or a process still running that
# one of them started (it is ended). Each is named. A test removes what it
# makes, and what it starts ends with it.
#
# The folder is made in the temporary folder TMPDIR names (else /tmp), and
# every account may pass through it, as the tests that run steps as another
# account need.
#
#   bash scripts/ctest-in-own-tmp.sh [ctest arguments]
set -euo pipefail
# A CDPATH in the environment must not change where cd goes.
unset CDPATH
own=$(mktemp -d "${TMPDIR:-/tmp}/vardelio-tests.XXXXXX")
chmod 0711 "$own"
status=0
TMPDIR=$own ctest "$@" || status=$?

# The processes the tests left running carry the folder in their environment.
left=0
for environment in /proc/[0-9]*/environ; do
  pid=${environment#/proc/}
  pid=${pid%/environ}
  if tr '\0' '\n' 2>/dev/null < "$environment" | grep -xF "TMPDIR=$own" >/dev/null; then
    echo "A test left a process running: $pid $(tr '\0' ' ' 2>/dev/null < "/proc/$pid/cmdline")" >&2
    kill -KILL "$pid" 2>/dev/null || true
    left=1
  fi
done
if [ -n "$(find "$own" -mindepth 1 -maxdepth 1 -print -quit)" ]; then
  echo "The tests left these in their temporary folder $own:" >&2
  find "$own" -mindepth 1 -maxdepth 2 -printf '  %P\n' | sort | head -n 50 >&2
  left=1
fi
# Removed all the same, so that the next run starts clean.
chmod -R u+rwx "$own" 2>/dev/null || true
rm -rf "$own"
if [ "$left" != 0 ]; then
  echo "Each test removes what it makes in the temporary folder and ends what it starts." >&2
  status=1
fi
exit $status
