#!/usr/bin/env bash
# Runs one share of a Qt Test program's cases, so that the shares of a long
# test program run side by side (each a CTest test of its own):
#
#   run_share.sh <test program> <share> <shares> [<shares of the others>]
#
# The cases are the program's test functions, each row of a data-driven one
# a case of its own, in the program's order. A case that cuts a tool at every
# step (a function named …KilledAtEveryStep), which takes far longer than the
# others, runs in shares of its own, each cutting its part of the steps; the
# other cases are dealt in turn to the shares left for them (one unless the
# fourth argument says more). Every case, and every
# step of a case that cuts a tool, runs in exactly one share, whatever the
# count of shares. A program whose listing of its cases (-datatags) fails or
# names no case fails every share; a share to which no case falls (more
# shares than cases) passes. tests/support/check_run_share.sh checks these
# rules (the CTest test support_run_share).
set -euo pipefail
program=$1
share=$2
shares=$3
lightShares=${4:-1}

# A program that cannot list its cases, or lists none, has not run: its
# share fails, whichever it is, so that no share passes for a test program
# that never ran a case. Qt Test lists them and ends the program at once,
# without taking down the test object, so whatever the object made on its
# construction (a QTemporaryDir member) is left: the listing runs with a
# temporary folder of its own, removed after.
listingFolder=$(mktemp -d "${TMPDIR:-/tmp}/run_share-listing.XXXXXX")
listed=0
listing=$(TMPDIR=$listingFolder "$program" -datatags) || listed=$?
rm -rf "$listingFolder"
if [ "$listed" != 0 ]; then
  echo "$program -datatags failed: its cases could not be listed, none was run" >&2
  exit 1
fi
mapfile -t lines < <(printf '%s\n' "$listing" | grep -v '^[[:space:]]*$' || true)
if [ ${#lines[@]} -eq 0 ]; then
  echo "$program -datatags listed no case: none was run" >&2
  exit 1
fi
# A program that runs several test classes in turn passes the same case
# names to each: its cases cannot be dealt out by name.
classes=$(printf '%s\n' "${lines[@]}" | cut -d' ' -f1 | sort -u | wc -l)
if [ "$classes" -gt 1 ]; then
  echo "$program runs $classes test classes: it cannot be run in shares" >&2
  exit 2
fi
heavy=()
light=()
for line in "${lines[@]}"; do
  # "<class> <function>[ <data tag>]": the case as the program takes it,
  # "<function>[:<data tag>]".
  if [[ $line != *" "?* ]]; then
    echo "$program -datatags listed \"$line\", which names no case" >&2
    exit 1
  fi
  rest=${line#* }
  function=${rest%% *}
  if [ "$rest" = "$function" ]; then
    case=$function
  else
    case="$function:${rest#* }"
  fi
  if [[ $function == *KilledAtEveryStep ]]; then
    heavy+=("$case")
  else
    light+=("$case")
  fi
done

# The heavy cases come first: each is cut into `parts` shares of its steps
# (VARDELIO_TEST_STEP_SHARE, see tests/support/tool_runs.h), as many as the
# shares allow while `lightShares` are left for the light cases; the light
# cases go to the remaining shares in turn.
mine=()
if [ ${#heavy[@]} -gt 0 ] && [ $((${#heavy[@]} + lightShares)) -le "$shares" ]; then
  parts=$(((shares - lightShares) / ${#heavy[@]}))
  heavyShares=$((parts * ${#heavy[@]}))
  if [ "$share" -lt "$heavyShares" ]; then
    mine=("${heavy[$((share / parts))]}")
    export VARDELIO_TEST_STEP_SHARE="$((share % parts))/$parts"
  else
    lightShares=$((shares - heavyShares))
    for i in "${!light[@]}"; do
      if [ $((i % lightShares)) -eq $((share - heavyShares)) ]; then
        mine+=("${light[$i]}")
      fi
    done
  fi
else
  all=("${heavy[@]}" "${light[@]}")
  for i in "${!all[@]}"; do
    if [ $((i % shares)) -eq "$share" ]; then
      mine+=("${all[$i]}")
    fi
  done
fi

# With more shares than cases, a share may be left with none: the cases all
# ran in the others.
if [ ${#mine[@]} -eq 0 ]; then
  echo "share $share of $shares: no case falls to it (the ${#lines[@]} cases run in the other shares)"
  exit 0
fi
exec "$program" "${mine[@]}"
