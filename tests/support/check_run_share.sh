#!/usr/bin/env bash
# The rules of run_share.sh, checked against stand-ins for a test program:
# a share of a program that cannot list its cases, or lists none, fails (a
# CI run must not pass with a test program that never ran); a share left
# with no case while the program's cases all run in the others passes;
# every case runs in exactly one share; and the listing of the cases leaves
# nothing in the temporary folder.
#
#   check_run_share.sh <run_share.sh>
set -uo pipefail
runShare=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A stand-in test program: lists the lines of $work/cases for -datatags (and
# exits with $work/listing-exit), else prints the cases it was given, with
# the share of the steps it would cut. Listing, it leaves a folder in the
# temporary folder, as a Qt Test program leaves what its test object made.
fake=$work/fake
cat >"$fake" <<EOF
#!/usr/bin/env bash
if [ "\${1:-}" = -datatags ]; then
  mktemp -d "\${TMPDIR:-/tmp}/test-object.XXXXXX" >/dev/null
  cat "$work/cases"
  exit "\$(cat "$work/listing-exit")"
fi
for case in "\$@"; do
  echo "ran \$case \${VARDELIO_TEST_STEP_SHARE:-all}"
done
EOF
chmod +x "$fake"
cases() {
  printf '%s' "$1" >"$work/cases"
  echo "${2:-0}" >"$work/listing-exit"
}

expect() { # pass|fail, what, run_share.sh's arguments
  local wanted=$1 what=$2
  shift 2
  local got=pass
  bash "$runShare" "$@" >"$work/out" 2>&1 || got=fail
  if [ "$got" = "$wanted" ]; then
    echo "ok: $what ($got)"
  else
    echo "NOT OK: $what: the share should $wanted, it did $got; it said:"
    sed 's/^/    /' "$work/out"
    failures=$((failures + 1))
  fi
}

# A program that never ran a case fails every share.
expect fail "a program whose listing fails (false)" false 0 2
expect fail "a program that lists nothing (true)" true 1 2
cases $'\n\n'
expect fail "a program that lists blank lines only" "$fake" 0 2
cases $'TestX first\nTestX second\n' 3
expect fail "a program that lists cases, then fails" "$fake" 0 2
cases $'TestX\n'
expect fail "a program that lists a class and no case" "$fake" 0 2

# More shares than cases: the share left without one passes.
cases $'TestX first\nTestX second\n'
expect pass "share 0 of 3, two cases" "$fake" 0 3
expect pass "share 2 of 3, two cases: none falls to it" "$fake" 2 3
grep -q "no case falls to it" "$work/out" || {
  echo "NOT OK: share 2 of 3 did not say that no case falls to it"
  failures=$((failures + 1))
}

# What the listing left in the temporary folder is gone, the folder itself
# kept.
tmp=$work/tmp
mkdir "$tmp"
TMPDIR=$tmp expect pass "share 0 of 3, in a temporary folder of its own" "$fake" 0 3
if [ ! -d "$tmp" ] || [ -n "$(ls -A "$tmp")" ]; then
  echo "NOT OK: the listing left in the temporary folder: $(ls -A "$tmp" 2>&1)"
  failures=$((failures + 1))
fi

# Every case, and every step share of a case that cuts a tool, in exactly one
# share.
cases $'TestX movedKilledAtEveryStep once\nTestX movedKilledAtEveryStep twice\nTestX plain\nTestX rows a row\nTestX rows another row\nTestX last\n'
for sharing in "6 2" "3 1" "2 1" "1 1"; do
  read -r shares lightShares <<<"$sharing"
  ran=$work/ran
  : >"$ran"
  for ((share = 0; share < shares; share++)); do
    expect pass "share $share of $shares ($lightShares for the others)" "$fake" "$share" "$shares" "$lightShares"
    grep '^ran ' "$work/out" >>"$ran"
  done
  # What ran, each case with the step shares it was cut in.
  got=$(sort "$ran" | awk '{ c = $0; sub(/^ran /, "", c); sub(/ [^ ]*$/, "", c); print c }' | sort | uniq -c | awk '{ $1 = $1; print }')
  heavyParts=0
  if [ $((2 + lightShares)) -le "$shares" ]; then
    heavyParts=$(((shares - lightShares) / 2))
  fi
  want=""
  for case in "movedKilledAtEveryStep:once" "movedKilledAtEveryStep:twice" "plain" "rows:a row" "rows:another row" "last"; do
    times=1
    if [[ $case == moved* ]] && [ "$heavyParts" -gt 0 ]; then
      times=$heavyParts
    fi
    want+="$times $case"$'\n'
  done
  want=$(printf '%s' "$want" | sort -k2)
  got=$(printf '%s\n' "$got" | sort -k2)
  if [ "$got" != "$want" ]; then
    echo "NOT OK: $shares shares ($lightShares for the others) ran:"
    sed 's/^/    /' <<<"$got"
    echo "  not, each once (a cut case once in each of its step shares):"
    sed 's/^/    /' <<<"$want"
    failures=$((failures + 1))
  fi
  # A cut case's step shares are 0/parts … parts-1/parts, each once.
  if [ "$heavyParts" -gt 0 ]; then
    steps=$(grep '^ran movedKilledAtEveryStep:once ' "$ran" | awk '{ print $NF }' | sort | tr '\n' ' ')
    wantSteps=$(for ((p = 0; p < heavyParts; p++)); do echo "$p/$heavyParts"; done | sort | tr '\n' ' ')
    if [ "$steps" != "$wantSteps" ]; then
      echo "NOT OK: $shares shares: the cut case's step shares were $steps, not $wantSteps"
      failures=$((failures + 1))
    fi
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "$failures of the checks of run_share.sh failed"
  exit 1
fi
echo "run_share.sh keeps its rules"
