#!/usr/bin/env bash
# Runs one share of a Qt Test program's cases, so that the shares of a long
# test program run side by side (each a CTest test of its own):
#
#   run_share.sh <test program> <share> <shares>
#
# The cases are the program's test functions, each row of a data-driven one
# a case of its own, in the program's order. A case that cuts a tool at every
# step (a function named …KilledAtEveryStep), which takes far longer than the
# others, is a share of its own; the other cases are dealt to the other shares
# in turn. Every case runs in exactly one share, whatever the count of shares.
set -euo pipefail
program=$1
share=$2
shares=$3

mapfile -t lines < <("$program" -datatags)
heavy=()
light=()
for line in "${lines[@]}"; do
  # "<class> <function>[ <data tag>]": the case as the program takes it,
  # "<function>[:<data tag>]".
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

# Shares 0 … heavy-1 take one heavy case each (while there are more shares
# than heavy cases); the rest take the light cases in turn.
mine=()
if [ ${#heavy[@]} -lt "$shares" ]; then
  if [ "$share" -lt ${#heavy[@]} ]; then
    mine=("${heavy[$share]}")
  else
    lightShares=$((shares - ${#heavy[@]}))
    for i in "${!light[@]}"; do
      if [ $((i % lightShares)) -eq $((share - ${#heavy[@]})) ]; then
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

if [ ${#mine[@]} -eq 0 ]; then
  echo "share $share of $shares: no case falls to it"
  exit 0
fi
exec "$program" "${mine[@]}"
