#!/usr/bin/env bash
# Runs one scripted session and compares what it printed and how it ended
# with what the script expects.
#   run-session.sh CALCUL-SESSION DIR/NAME.script
# compares standard output with DIR/NAME.expected, standard error with
# DIR/NAME.stderr (empty when that file is missing) and the exit status with
# the number on the script's "# exit status: N" line.
set -u
runner=$1
script=$2
base=${script%.script}

want_status=$(sed -n 's/^# exit status: *\([0-9][0-9]*\).*/\1/p' "$script" | head -n 1)
if [[ -z $want_status ]]; then
  echo "$script: no \"# exit status: N\" line" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Shots and other files the script writes land in a scratch folder.
(cd "$work" && "$runner" <"$script" >stdout 2>stderr)
status=$?

ok=1
if ! diff -u --label "$base.expected" --label output "$base.expected" "$work/stdout"; then ok=0; fi
want_err=/dev/null
[[ -f $base.stderr ]] && want_err=$base.stderr
if ! diff -u --label "expected standard error" --label "standard error" "$want_err" "$work/stderr"; then ok=0; fi
if [[ $status != "$want_status" ]]; then
  echo "exit status $status, expected $want_status" >&2
  ok=0
fi
[[ $ok == 1 ]]
