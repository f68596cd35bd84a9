#!/usr/bin/env bash
# Runs two lumy-convert builds on the same inputs and reports every
# difference: --info output, each of the five output formats byte for byte
# (with and without an edit), the error lines and the exit status. The third
# error line of a failed load ("lumy-convert: REASON") is new, so only the
# first two lines of stderr are compared.
#   scripts/compare-convert.sh OLD_CONVERT NEW_CONVERT FILE...
set -uo pipefail
old=$(realpath "$1") new=$(realpath "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differences=0 runs=0

# Runs one lumy-convert with the arguments; leaves out.* and the output file in $work/$side.
run() {
  local side=$1 convert=$2
  shift 2
  rm -rf "${work:?}/$side" && mkdir -p "$work/$side"
  (cd "$work/$side" && "$convert" "$@" >stdout 2>stderr; echo $? >status)
  head -n 2 "$work/$side/stderr" >"$work/$side/stderr2" && rm "$work/$side/stderr"
}

compare() {
  runs=$((runs + 1))
  run old "$old" "$@"
  run new "$new" "$@"
  if ! diff -r "$work/old" "$work/new" >/dev/null; then
    differences=$((differences + 1))
    echo "DIFFERENT: lumy-convert $*"
  fi
}

for file in "$@"; do
  input=$(realpath "$file")
  compare --info "$input"
  for format in win-bmp os2-bmp sun-pm gif pcx; do
    compare -f "$format" "$input" out
    compare --gray --rotate-right -f "$format" "$input" out
  done
done
echo "$runs runs, $differences different"
[ "$differences" -eq 0 ]
